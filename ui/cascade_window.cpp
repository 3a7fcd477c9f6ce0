#include "ui/cascade_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <cstdio>
#include <functional>
#include <memory>

#include "buffer/bitstream_inspection.h"
#include "buffer/chain_file_commands.h"
#include "buffer/chain_inspection.h"
#include "buffer/chain_slices.h"
#include "buffer/operator_services.h"
#include "engine/programmer.h"
#include "ui/buffer_view_dialog.h"
#include "ui/main_dialog.h"
#include "ui/program_options.h"
#include "ui/station_objects.h"
#include "ui/window_placement.h"

namespace {

const char* const kCaption = "Cascade";

enum Column { PartColumn, TypeColumn, BytesColumn, ChecksumColumn, OutputColumn, BusyColumn, StateColumn, ColumnCount };

// Asks for each part in a question box (OK: it is in the socket; Cancel stops the walk), and
// shows each part's verdict as soon as it is known.
class BoxChainOperator final : public ChainOperator {
public:
    BoxChainOperator(OperatorServices& operatorServices, bool ask, std::function<void(size_t, const PartVerdict&)> tell)
        : operatorServices(operatorServices), ask(ask), tell(std::move(tell)) {}

    bool BringPart(const PromChain& chain, size_t index) override {
        return !ask || operatorServices.ShowMessage(InsertPartQuestion(chain, index), kCaption, MessageIcon::Information,
                                                    MessageButtons::OkCancel) == MessageAnswer::Ok;
    }
    void TellPart(const PromChain&, size_t index, const PartVerdict& verdict) override { tell(index, verdict); }

private:
    OperatorServices& operatorServices;
    const bool ask;
    std::function<void(size_t, const PartVerdict&)> tell;
};

std::string StateText(const PartVerdict& verdict) {
    switch (verdict.state) {
    case PartState::NotYet:
        return "not yet";
    case PartState::Passed:
        return verdict.text;
    case PartState::Failed:
        break;
    }
    return "failed: " + verdict.text;
}

}  // namespace

CascadeWindow::CascadeWindow(Programmer& programmer, RecordFile& recordFile, std::string& defaultFilePattern,
                             OperatorServices& operatorServices, QWidget* parent)
    : QDialog(parent), programmer(programmer), recordFile(recordFile), defaultFilePattern(defaultFilePattern),
      operatorServices(operatorServices) {
    setObjectName("cascadeWindow");
    setWindowTitle(kCaption);
    auto* layout = new QGridLayout(this);

    typeChoice = new QComboBox(this);
    typeChoice->setObjectName("typeChoice");
    for (size_t index = 0; index < programmer.GetCount(); ++index) {
        typeChoice->addItem(QString::fromStdString(programmer.GetAt(index).name));
    }
    const auto button = [this](const char* name, const char* text, auto action) {
        auto* made = new QPushButton(tr(text), this);
        made->setObjectName(name);
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, action);
        buttons.push_back(made);
        return made;
    };
    layout->addWidget(new QLabel(tr("Part type:"), this), 0, 0);
    layout->addWidget(typeChoice, 0, 1);
    layout->addWidget(button("addButton", "&Add part", [this] { AddPart(); }), 0, 2);
    layout->addWidget(button("removeButton", "&Remove last part", [this] { RemovePart(); }), 0, 3);

    parts = new QTableWidget(0, ColumnCount, this);
    parts->setObjectName("partsTable");
    parts->setHorizontalHeaderLabels(
        {tr("Part"), tr("Type"), tr("Bytes"), tr("Checksum"), tr("Express output"), tr("Busy pin"), tr("State")});
    parts->horizontalHeader()->setSectionResizeMode(StateColumn, QHeaderView::Stretch);
    parts->verticalHeader()->setVisible(false);
    parts->setSelectionBehavior(QAbstractItemView::SelectRows);
    parts->setSelectionMode(QAbstractItemView::SingleSelection);
    parts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    parts->setMinimumSize(900, 180);
    layout->addWidget(parts, 1, 0, 1, 4);

    wholeChain = new QCheckBox(tr("&Walk the whole chain, asking for each part"), this);
    wholeChain->setObjectName("wholeChainCheck");
    wholeChain->setChecked(true);
    layout->addWidget(wholeChain, 2, 0, 1, 2);
    resetChoice = new QComboBox(this);
    resetChoice->setObjectName("resetChoice");
    resetChoice->addItems({tr("Reset active high (every part)"), tr("Reset active low (every part)")});
    layout->addWidget(resetChoice, 2, 2, 1, 2);

    layout->addWidget(button("programButton", "&Program", [this] { Walk(ChainOperation::Program); }), 3, 0);
    layout->addWidget(button("compareButton", "&Compare", [this] { Walk(ChainOperation::Compare); }), 3, 1);
    layout->addWidget(button("readButton", "R&ead", [this] { Walk(ChainOperation::Read); }), 3, 2);
    layout->addWidget(button("blankButton", "&Blank check", [this] { Walk(ChainOperation::BlankCheck); }), 3, 3);
    layout->addWidget(button("loadButton", "&Load...", [this] { LoadFile(); }), 4, 0);
    layout->addWidget(button("saveButton", "&Save...", [this] { SaveFile(); }), 4, 1);
    layout->addWidget(button("viewButton", "&View buffer", [this] { ViewBuffer(); }), 4, 2);
    layout->addWidget(button("infoButton", "PROM &information", [this] { ShowInformation(); }), 4, 3);

    SetChain(PromChain());
}

CascadeWindow::~CascadeWindow() = default;

void CascadeWindow::ShowBeside(QWidget& station) {
    if (!isVisible()) {
        const QRect stationFrame = station.frameGeometry();
        const QScreen* screen = station.screen() ? station.screen() : QGuiApplication::primaryScreen();
        const QSize wanted = sizeHint();
        const QRect place = PlaceSimulatorBeside(screen->availableGeometry(), stationFrame,
                                                 {wanted, minimumSizeHint().width(),
                                                  style()->pixelMetric(QStyle::PM_ScrollBarExtent)});
        move(place.topLeft());
        resize(place.size());
    }
    show();
    raise();
    activateWindow();
}

void CascadeWindow::AddPart() {
    if (chain.PartCount() >= kMostChainParts) {
        return;
    }
    std::vector<const PromDevice*> types;
    for (const ChainSlot& slot : chain.Slots()) {
        types.push_back(slot.type);
    }
    types.push_back(&programmer.GetAt(static_cast<size_t>(typeChoice->currentIndex())));
    SetChain(PromChain(types));
}

bool CascadeWindow::ChainGiven() {
    if (chain.Empty()) {
        operatorServices.ShowMessage("Add the chain's parts first, in chain order", kCaption, MessageIcon::Exclamation,
                                     MessageButtons::Ok);
    }
    return !chain.Empty();
}

void CascadeWindow::RemovePart() {
    if (chain.Empty()) {
        return;
    }
    std::vector<const PromDevice*> types;
    for (size_t index = 0; index + 1 < chain.PartCount(); ++index) {
        types.push_back(chain.Slot(index).type);
    }
    SetChain(PromChain(types));
}

// The buffer keeps what it held where the chain still reaches, and a part kept its express and
// busy choices; a part's state does not carry over to another chain.
void CascadeWindow::SetChain(const PromChain& newChain) {
    chain = newChain;
    buffer.resize(chain.BufferBytes(), 0xFF);
    states.assign(chain.PartCount(), PartVerdict());
    partChoices.resize(chain.PartCount(), OptionChoices{0, 0, 0});
    // Parts are added and removed at the end: a row kept keeps its type.
    const auto kept = static_cast<size_t>(parts->rowCount());
    parts->setRowCount(static_cast<int>(chain.PartCount()));
    for (size_t index = kept; index < chain.PartCount(); ++index) {
        ShowOptionChoices(index);
    }
    ShowParts();
}

void CascadeWindow::ShowOptionChoices(size_t index) {
    const int row = static_cast<int>(index);
    const bool offered = StationOffersExpressAndBusy(chain.Slot(index).type->name);
    const auto show = [&](int column, const QStringList& texts, int OptionChoices::*choice) {
        if (!offered) {
            parts->setItem(row, column, new QTableWidgetItem(QStringLiteral("-")));
            return;
        }
        auto* box = new QComboBox(parts);
        box->addItems(texts);
        box->setCurrentIndex(partChoices[index].*choice);
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, index, choice](int chosen) { partChoices[index].*choice = chosen; });
        parts->setCellWidget(row, column, box);
    };
    show(OutputColumn, {tr("Serial Output"), tr("Parallel Output")}, &OptionChoices::output);
    show(BusyColumn, {tr("Busy Floating"), tr("Busy Pulled Down")}, &OptionChoices::busy);
}

void CascadeWindow::ShowParts() {
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        ShowPart(index);
    }
    for (int column = 0; column < StateColumn; ++column) {
        parts->resizeColumnToContents(column);
    }
    setWindowTitle(QString::fromStdString(std::string(kCaption) + (chain.Empty() ? "" : ": " + chain.OptionText()) +
                                          (fileName.empty() ? "" : " - " + fileName)));
}

void CascadeWindow::ShowPart(size_t index) {
    const ChainSlot& slot = chain.Slot(index);
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "0x%04X", unsigned{SliceChecksum(chain, index, buffer.data())});
    const std::pair<Column, std::string> cells[] = {{PartColumn, std::to_string(index + 1)},
                                                    {TypeColumn, slot.type->name},
                                                    {BytesColumn, SliceRangeText(slot)},
                                                    {ChecksumColumn, checksum},
                                                    {StateColumn, StateText(states[index])}};
    for (const auto& [column, text] : cells) {
        auto* item = new QTableWidgetItem(QString::fromStdString(text));
        item->setToolTip(item->text());
        parts->setItem(static_cast<int>(index), column, item);
    }
}

void CascadeWindow::LoadFile() {
    if (!ChainGiven()) {
        return;
    }
    const std::string loaded = ChainFileCommands(recordFile, defaultFilePattern, operatorServices).Load(chain, buffer.data());
    if (!loaded.empty()) {
        fileName = loaded;
        states.assign(chain.PartCount(), PartVerdict());
        ShowParts();
    }
}

void CascadeWindow::SaveFile() {
    if (!ChainGiven()) {
        return;
    }
    // The picker's answer names the file; the title keeps the chain's.
    if (ChainFileCommands(recordFile, defaultFilePattern, operatorServices).Save(chain, buffer.data())) {
        ShowParts();
    }
}

void CascadeWindow::SetButtonsEnabled(bool enabled) {
    for (QPushButton* control : buttons) {
        control->setEnabled(enabled);
    }
    typeChoice->setEnabled(enabled);
    resetChoice->setEnabled(enabled);
    wholeChain->setEnabled(enabled);
    for (int row = 0; row < parts->rowCount(); ++row) {
        for (const int column : {OutputColumn, BusyColumn}) {
            if (QWidget* choice = parts->cellWidget(row, column)) {
                choice->setEnabled(enabled);
            }
        }
    }
}

void CascadeWindow::Walk(ChainOperation operation) {
    if (!ChainGiven()) {
        return;
    }
    ChainJob job;
    job.operation = operation;
    // The chain's one reset polarity and each part's express and busy choices (where the station
    // offers them for its type) become options words as the main window's choices do; every
    // choice is made, so nothing is asked.
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        OptionChoices choices = partChoices[index];
        choices.reset = resetChoice->currentIndex();
        const bool offered = StationOffersExpressAndBusy(chain.Slot(index).type->name);
        job.partBits.push_back(GatherProgramOptions(choices, offered, operatorServices).word);
    }
    job.options = job.partBits.front();   // its reset polarity, alike in every word
    const bool whole = wholeChain->isChecked();
    if (!whole) {
        const int row = parts->currentRow();
        if (row < 0) {
            operatorServices.ShowMessage("Select the part's row first", kCaption, MessageIcon::Exclamation,
                                         MessageButtons::Ok);
            return;
        }
        job.onlySlot = static_cast<size_t>(row);
    }
    if (operation == ChainOperation::Program && HoldsOtherBitOrder(buffer.data(), chain.BufferBytes()) &&
        operatorServices.ShowMessage(std::string("The buffer holds ") + kOtherBitOrderText +
                                         ". Program the chain anyway?",
                                     "Bit Order", MessageIcon::Exclamation,
                                     MessageButtons::YesNoDefaultNo) != MessageAnswer::Yes) {
        return;
    }
    SetButtonsEnabled(false);
    programmer.stopRequested = false;
    BoxChainOperator chainOperator(operatorServices, whole, [this](size_t index, const PartVerdict& verdict) {
        states[index] = verdict;
        ShowPart(index);
        parts->repaint();
    });
    operatorServices.SetWaitCursor(true);
    const ChainOutcome outcome = WalkChain(programmer, chain, buffer.data(), job, chainOperator);
    operatorServices.SetWaitCursor(false);
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        if (outcome.parts[index].state != PartState::NotYet) {
            states[index] = outcome.parts[index];
        }
    }
    ShowParts();
    SetButtonsEnabled(true);
    const PartVerdict& one = outcome.parts[job.onlySlot.value_or(0)];
    const std::string end = whole ? ChainEndText(chain, job, outcome)
                                  : chain.PartLabel(*job.onlySlot) + ": " + StateText(one);
    operatorServices.ShowMessage(end, kCaption, outcome.Passed(job) ? MessageIcon::None : MessageIcon::Exclamation,
                                 MessageButtons::Ok);
}

void CascadeWindow::ViewBuffer() {
    if (!ChainGiven()) {
        return;
    }
    BufferViewDialog viewer(buffer.data(), chain.BufferBytes(), this);
    viewer.MarkLines(PartStartMarks(chain));
    viewer.setWindowTitle(QString::fromStdString("Chain buffer " + chain.OptionText()));
    viewer.exec();
}

void CascadeWindow::ShowInformation() {
    if (!ChainGiven()) {
        return;
    }
    const ChainInspection inspection = InspectChain(chain, buffer.data());
    std::string text;
    for (const std::vector<std::string>& lines :
         {InspectionLines(inspection.bitstream), ChainInspectionLines(chain, inspection)}) {
        for (const std::string& line : lines) {
            text += line + "\n";
        }
    }
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        text += SliceLine(chain, index, buffer.data()) + "\n";
    }
    operatorServices.ShowMessage(text, "PROM Information: " + chain.OptionText(), MessageIcon::Information,
                                 MessageButtons::Ok);
}

void OfferCascadeWindow(StationObjects& station, OperatorServices& operatorServices) {
    // Made at its first call, once the main window is there; kept for the run.
    auto window = std::make_shared<std::unique_ptr<CascadeWindow>>();
    station.app.AddWindowMenuEntry("&Cascade...", [&station, &operatorServices, window] {
        QWidget* main = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<MainDialog*>(window) && window->isVisible()) {
                main = window;
            }
        }
        if (!*window) {
            *window = std::make_unique<CascadeWindow>(station.programmer, station.recordFile, station.defaultFilePattern,
                                                      operatorServices);
        }
        if (main) {
            (*window)->ShowBeside(*main);
        } else {
            (*window)->show();
        }
    });
}
