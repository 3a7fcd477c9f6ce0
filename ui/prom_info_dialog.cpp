#include "ui/prom_info_dialog.h"

#include <QStringList>

#include "buffer/bitstream_inspection.h"
#include "engine/part_texts.h"
#include "engine/programmer.h"
#include "engine/verdicts.h"
#include "ui/wait_cursor_guard.h"
#include "ui/caption_width.h"
#include "ui_prom_info_dialog.h"

namespace {

QString Joined(const std::vector<std::string>& lines) {
    QStringList joined;
    for (const std::string& line : lines) {
        joined << QString::fromStdString(line);
    }
    return joined.join('\n');
}

}  // namespace

PromInfoDialog::PromInfoDialog(Programmer& programmer, const std::optional<BitstreamDesign>& bufferDesign,
                               QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PromInfoDialog>()) {
    ui->setupUi(this);
    FitWidthToCaption(*this);
    if (programmer.currentDevice) {
        Fill(programmer);
        FillBuffer(programmer, bufferDesign);
    }
}

PromInfoDialog::~PromInfoDialog() = default;

void PromInfoDialog::Fill(Programmer& programmer) {
    WaitCursorGuard waitCursor;
    const auto show = [](QLabel* line, const std::string& text) { line->setText(QString::fromStdString(text)); };
    show(ui->wordSizeLine, part_text::WordSize(displayedDevice.wordSize));
    // Bits read from a part that then stopped answering are nobody's: the line keeps its label.
    if (programmer.optionBitsKnown) {
        show(ui->resetActiveLine, part_text::ResetActive(programmer.resetPolarity));
    }
    show(ui->promNameLine, part_text::PromName(displayedDevice.name));
    show(ui->promSizeLine, part_text::PromSize(displayedDevice.sizeBits));
    show(ui->promBlankLine, BlankLine(CheckBlank(programmer)));
    show(ui->manufacturerCodeLine, part_text::ManufacturerCode());
    show(ui->deviceCodeLine, part_text::DeviceCode(programmer.currentDevice->idCode));
}

void PromInfoDialog::FillBuffer(const Programmer& programmer, const std::optional<BitstreamDesign>& bufferDesign) {
    if (bufferDesign) {
        ui->designLines->setText(Joined(DesignLines(*bufferDesign)));
        ui->designLines->setVisible(!ui->designLines->text().isEmpty());
    }
    if (programmer.buffer) {
        ui->bitstreamLines->setText(
            Joined(InspectionLines(InspectBitstream(programmer.buffer.get(), programmer.GetBufferLength()))));
    }
}
