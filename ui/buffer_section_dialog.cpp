#include "ui/buffer_section_dialog.h"

#include <QPushButton>

#include "buffer/buffer_lines.h"
#include "ui/caption_width.h"
#include "ui_buffer_section_dialog.h"

BufferSectionDialog::BufferSectionDialog(uint32_t bufferLength, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::BufferSectionDialog>()) {
    ui->setupUi(this);
    FitWidthToCaption(*this);

    // Every entry has the same width, so the list order is the numeric order and entry k
    // stands for the screen beginning at k x one screen.
    const uint32_t screens = BufferScreenCount(bufferLength);
    for (uint32_t screen = 0; screen < screens; ++screen) {
        ui->beginningChooser->addItem(QString::asprintf("%06X ", screen * kBufferScreenBytes));
    }
    ui->beginningChooser->setCurrentIndex(-1);
    ui->bufferSizeValue->setText(QString::asprintf("%06X ", bufferLength));
    ui->screensValue->setText(QString::asprintf("%02X ", screens));

    connect(ui->viewButton, &QPushButton::clicked, this, [this] { done(ui->beginningChooser->currentIndex()); });
    connect(ui->cancelButton, &QPushButton::clicked, this, &BufferSectionDialog::reject);
}

BufferSectionDialog::~BufferSectionDialog() = default;

void BufferSectionDialog::reject() {
    done(-1);
}
