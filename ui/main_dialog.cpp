#include "ui/main_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

#include "driver/parallel_ports.h"
#include "engine/part_texts.h"
#include "engine/programmer.h"
#include "engine/verdicts.h"
#include "platform/clock.h"
#include "ui/about_dialog.h"
#include "buffer/operator_services.h"
#include "ui/dialog_owner.h"
#include "ui/station_icon.h"
#include "ui_main_dialog.h"

namespace {

const char* const kWindowTitle = "Xilinx Serial PROM Programmer - Version 4.1 - 8/21/04";
const char* const kMakerWebAddress = "http://www.kvaldev.com/downloads";

constexpr uint32_t kDirectModeVersion = 125;
constexpr uint32_t kExpectedDriverVersion = 8;
constexpr uint32_t kDriverNotOpen = 126;
constexpr uint32_t kDriverSilent = 127;

const char* const kUnsavedReadCaption = "Unsaved PROM Read";

// An operation this long is one the operator may have left to work elsewhere meanwhile.
constexpr uint64_t kLongOperationMicroseconds = 5'000'000;

}  // namespace

// While an operation holds the window, the window takes no clicks, keys or dropped files: the
// operation could not survive a second command starting inside it. Escape and the Quit button
// ask whether to stop it instead. Other windows (the simulated programmer's) stay usable.
class OperationInputFilter final : public QObject {
public:
    explicit OperationInputFilter(MainDialog& dialog) : dialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsInput(event->type()) || !InDialog(watched)) {
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                dialog.stopAsked = true;
            } else if (key->key() == Qt::Key_Q && key->modifiers() == Qt::AltModifier) {
                AskToQuit();   // Quit's own key
            }
        }
        if (event->type() == QEvent::MouseButtonRelease && OnQuitButton(static_cast<QMouseEvent*>(event))) {
            AskToQuit();
        }
        return true;
    }

private:
    void AskToQuit() {
        dialog.stopAsked = true;
        dialog.quitAsked = true;
    }
    // The release reaches the window before the button, if at all: where it happened tells.
    bool OnQuitButton(const QMouseEvent* release) const {
        const QWidget* under = QApplication::widgetAt(release->globalPosition().toPoint());
        return under && (under == dialog.ui->quitButton || dialog.ui->quitButton->isAncestorOf(under));
    }
    static bool IsInput(QEvent::Type type) {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
    bool InDialog(QObject* watched) const {
        if (watched == dialog.windowHandle()) {
            return true;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && (widget == &dialog || dialog.isAncestorOf(widget));
    }

    MainDialog& dialog;
};

MainDialog::MainDialog(Programmer& programmer, RecordFile& recordFile, std::string& defaultFilePattern,
                       OperatorServices& operatorServices, QWidget* parent)
    : QDialog(parent), programmer(programmer), recordFile(recordFile),
      defaultFilePattern(defaultFilePattern), operatorServices(operatorServices),
      ui(std::make_unique<Ui::MainDialog>()) {
    SetDialogOwner(this);
    ReportDriverVersion();

    ui->setupUi(this);
    // A window of its own in the task bar, with a minimize box but no maximize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The status line keeps its place while hidden, so showing it never moves the panel.
    for (QWidget* statusPart : {static_cast<QWidget*>(ui->statusLabel), static_cast<QWidget*>(ui->statusText),
                                static_cast<QWidget*>(ui->statusProgress)}) {
        QSizePolicy policy = statusPart->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        statusPart->setSizePolicy(policy);
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    QFont nameFont = ui->promNameLine->font();
    nameFont.setBold(true);
    ui->promNameLine->setFont(nameFont);

    SetUpWindowMenu();
    setWindowIcon(StationIcon());
    SelectPortEntry();
    setWindowTitle(kWindowTitle);
    setAcceptDrops(true);
    askForAttention = [this] { QApplication::alert(this); };

    // Qt keeps only the focused button of a button group in the Tab chain, as it does for radio
    // buttons; the option pairs are buttons side by side, and Tab is to reach each of them.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        for (const QButtonGroup* pair : {ui->resetChoiceGroup, ui->outputChoiceGroup, ui->busyChoiceGroup}) {
            for (QAbstractButton* button : pair->buttons()) {
                button->setFocusPolicy(Qt::StrongFocus);
            }
        }
    });

    connect(ui->identifyButton, &QPushButton::clicked, this, &MainDialog::OnIdentifyProm);
    connect(ui->portSelector, &QComboBox::activated, this, &MainDialog::OnPortSelect);
    connect(ui->quitButton, &QPushButton::clicked, this, &MainDialog::accept);
    connect(&quitAfterStop, &QTimer::timeout, this, &MainDialog::QuitWhenIdle);
    ConnectCommandButtons();

    SetStatusLineWindow(this);
    setFocus();
}

MainDialog::~MainDialog() {
    SetStatusLineWindow(nullptr);
}

void MainDialog::ReportDriverVersion() {
    const uint32_t version = programmer.GetDriverVersion();
    if (version == kDirectModeVersion || version == kExpectedDriverVersion) {
        return;
    }
    std::string firstLine = "Incompatible NT or Win2K Driver Version";
    if (version == kDriverNotOpen) {
        firstLine = "NT or Win2K Driver is VERY OLD or not working";
    } else if (version == kDriverSilent) {
        firstLine = "NT or Win2K Driver is NOT returning version";
    }
    operatorServices.ShowMessage(firstLine +
                                     "\nPlease download latest version of\nDriver and TOBRANE.exe from\n"
                                     "       " +
                                     kMakerWebAddress,
                                 kWindowTitle, MessageIcon::Information, MessageButtons::Ok);
}

// Qt offers no system menu of its own on every desktop: the window icon at the foot of the
// window opens a small window menu instead, which holds the About entry.
void MainDialog::SetUpWindowMenu() {
    auto* windowMenu = new QMenu(this);
    windowMenu->setObjectName("windowMenu");
    windowMenu->addSeparator();
    QAction* about = windowMenu->addAction(StationIcon(), "&About TOBRANE...");
    about->setObjectName("aboutAction");
    connect(about, &QAction::triggered, this, &MainDialog::OnAbout);
    ui->systemMenuButton->setMenu(windowMenu);
    ui->systemMenuButton->setIcon(StationIcon());
}

void MainDialog::AddWindowMenuEntry(const std::string& text, std::function<void()> action) {
    QMenu* windowMenu = ui->systemMenuButton->menu();
    auto* entry = new QAction(QString::fromStdString(text), windowMenu);
    connect(entry, &QAction::triggered, this, std::move(action));
    windowMenu->insertAction(windowMenu->actions().value(0), entry);
}

void MainDialog::SelectPortEntry() {
    // Any other base shows the first entry but stays as it is.
    const bool bridge = programmer.portBase == driver::kUsbBridgeBase;
    const auto entry = std::find(selectorPorts.begin(), selectorPorts.end(),
                                 SelectorPort{programmer.portBase, bridge ? usbBridge : 0});
    ui->portSelector->setCurrentIndex(entry == selectorPorts.end() ? 0 : static_cast<int>(entry - selectorPorts.begin()));
}

void MainDialog::AddPortEntries(const std::vector<driver::ParallelPort>& ports) {
    const bool severalBridges = std::count_if(ports.begin(), ports.end(), [](const driver::ParallelPort& port) {
                                    return port.base == driver::kUsbBridgeBase;
                                }) > 1;
    for (const driver::ParallelPort& port : ports) {
        const SelectorPort entry{port.base, port.usbBridge};
        if (std::find(selectorPorts.begin(), selectorPorts.end(), entry) != selectorPorts.end()) {
            continue;
        }
        selectorPorts.push_back(entry);
        const size_t number = selectorPorts.size();
        ui->portSelector->addItem(port.base != driver::kUsbBridgeBase
                                      ? QString::asprintf("LPT%zu (0x%X)", number, unsigned{port.base})
                                  : severalBridges ? QString::asprintf("LPT%zu (USB, %s)", number, port.device.c_str())
                                                   : QString::asprintf("LPT%zu (USB)", number));
    }
    SelectPortEntry();
}

void MainDialog::OnAbout() {
    AboutDialog about(this);
    about.exec();
}

void MainDialog::OnPortSelect(int index) {
    if (index < 0 || index >= static_cast<int>(selectorPorts.size())) {
        return;
    }
    const SelectorPort& chosen = selectorPorts[index];
    if (chosen.base == driver::kUsbBridgeBase && chosen.usbBridge != usbBridge) {
        usbBridge = chosen.usbBridge;
        if (chooseUsbBridge) {
            chooseUsbBridge(usbBridge);
        }
    }
    programmer.portBase = chosen.base;
    programmer.link.TakePortBase();
}

bool MainDialog::ProgrammerAnswers() {
    programmer.stopRequested = false;
    ShowStatusLine();
    SetStatusText("Programmer check...");
    operatorServices.SetWaitCursor(true);
    const int32_t check = programmer.CheckProgrammer();
    operatorServices.SetWaitCursor(false);
    HideStatusLine();

    const std::string failure = PresenceCheckFailure(programmer, check);
    if (!failure.empty()) {
        // A port lost is an error of the machine's; a programmer that does not answer, the operator's
        // to mend; a stop the operator asked for, as in every operation, needs no message.
        if (!programmer.stopRequested || programmer.link.AccessLost()) {
            operatorServices.ShowMessage(failure, "Programmer Check",
                                         programmer.link.AccessLost() ? MessageIcon::Stop : MessageIcon::None,
                                         MessageButtons::Ok);
        }
        if (programmer.link.AccessLost()) {
            // Whatever the panel said of the part shown is not known of what is in the socket now.
            ui->promBlankLine->setText(QString::fromStdString(BlankLine(BlankVerdict::NotChecked)));
        }
        return false;
    }
    return true;
}

bool MainDialog::MayDropUnsavedRead(const std::string& question) {
    return !readNotSaved ||
           operatorServices.ShowMessage("The buffer holds a PROM read that was not saved. " + question,
                                        kUnsavedReadCaption, MessageIcon::Exclamation,
                                        MessageButtons::YesNoDefaultNo) == MessageAnswer::Yes;
}

void MainDialog::OnIdentifyProm() {
    // Identification gives the buffer the size of the part found, which clears it.
    if (!MayDropUnsavedRead("Identify anyway?")) {
        return;
    }
    if (ProgrammerAnswers()) {
        operatorServices.SetWaitCursor(true);
        SetCommandButtonsEnabled(false);
        SetOptionButtonsEnabled(false);
        ui->busyPinLine->setText(" ");
        ui->expressOutputLine->setText(" ");
        for (QLabel* line : {ui->wordSizeLine, ui->resetActiveLine, ui->promNameLine, ui->promSizeLine, ui->promBlankLine}) {
            line->setText("Querying...");
        }
        const std::string held = programmer.bufferStateText;
        const bool identified = programmer.Identify(true);
        if (identified) {
            partTaken = programmer.currentDevice;
            readNotSaved = false;
            readIncomplete = false;
            const std::string prefix = "Buffer State: ";
            emptiedBufferHeld = held == kEmptyBufferState ? "" : held.substr(held.rfind(prefix, 0) == 0 ? prefix.size() : 0);
        }
        // Why the part was not identified, when it was found and then stopped answering.
        std::string failure = identified ? "" : programmer.failureText;
        UpdatePromPanel(true);
        if (identified) {
            failure = programmer.failureText;   // a blank check the part did not answer to its end
        }
        operatorServices.SetWaitCursor(false);
        if (programmer.link.AccessLost()) {
            ReportLostPort("Part Identify");
        } else if (!failure.empty() && !programmer.stopRequested) {
            operatorServices.ShowMessage(failure, "Part Identify", MessageIcon::Stop, MessageButtons::Ok);
        }
    }
    ui->identifyButton->setEnabled(true);
    setFocus();
}

void MainDialog::UpdatePromPanel(bool withBlankCheck) {
    programmer.DescribeCurrentDevice(displayedDevice);

    ShowPartLines();
    BlankVerdict blank = BlankVerdict::NotBlank;
    if (withBlankCheck) {
        const uint64_t startedAt = platform::ProcessClock().NowMicroseconds();
        blank = CheckBlank(programmer);
        AskForAttentionAfter(startedAt);
        // A part that stopped answering in the check has no option bits to show.
        ShowOptionBitLines(displayedDevice.name);
    }
    ui->promBlankLine->setText(QString::fromStdString(BlankLine(blank)));

    const bool deviceKnown = displayedDevice.sizeBits != 0;

    if (deviceKnown) {
        SetCommandButtonsEnabled(true);
        EnableOptionButtonsForDisplayedDevice();
    }

    ShowBufferState(programmer.bufferStateText);
    programmer.UpdateChecksum();
    ShowChecksum(programmer.checksum);
}

void MainDialog::ShowPartLines() {
    ui->wordSizeLine->setText(QString::fromStdString(part_text::WordSize(displayedDevice.wordSize)));
    ShowOptionBitLines(displayedDevice.name);
    ui->promNameLine->setText(QString::fromStdString(part_text::PromName(displayedDevice.name)));
    ui->promSizeLine->setText(QString::fromStdString(part_text::PromSize(displayedDevice.sizeBits)));
}

void MainDialog::ClearOptionBitLines() {
    ui->resetActiveLine->setText("Reset Active:");
    ui->busyPinLine->setText(" ");
    ui->expressOutputLine->setText(" ");
}

void MainDialog::ShowOptionBitLines(const std::string& deviceName) {
    if (!programmer.optionBitsKnown) {
        // Another part's bits, or bits read from a part that then stopped answering, would mislead.
        ClearOptionBitLines();
        return;
    }
    ui->resetActiveLine->setText(QString::fromStdString(part_text::ResetActiveInPanel(programmer.resetPolarity)));
    if (StationOffersExpressAndBusy(deviceName)) {
        ui->busyPinLine->setText(QString::fromStdString(part_text::BusyPin(programmer.busyPin)));
        ui->expressOutputLine->setText(QString::fromStdString(part_text::ExpressOutput(programmer.expressOutput)));
    }
}

void MainDialog::AskForAttentionAfter(uint64_t startedAt) {
    const uint64_t took = platform::ProcessClock().NowMicroseconds() - startedAt;
    if (took > kLongOperationMicroseconds && !isActiveWindow()) {
        askForAttention();
    }
}

void MainDialog::ReportLostPort(const char* caption) {
    if (programmer.link.AccessLost()) {
        operatorServices.SetWaitCursor(false);
        operatorServices.ShowMessage(programmer.link.LostAccessText(), caption, MessageIcon::Stop, MessageButtons::Ok);
    }
}

void MainDialog::ShowBufferState(const std::string& text) {
    if (text.rfind(kFileBufferState, 0) != 0) {
        bufferDesign.reset();
    }
    ui->bufferStateLine->SetWholeText(QString::fromStdString(text));
}

void MainDialog::ShowBitstreamDesign(const std::optional<BitstreamDesign>& design) {
    bufferDesign = design;
}

void MainDialog::ShowChecksum(uint16_t checksum) {
    ui->checksumLine->setText(QString::asprintf("Checksum: 0x%04X", unsigned{checksum}));
}

void MainDialog::EnableViewBuffer() {
    ui->viewBufferButton->setEnabled(true);
}

void MainDialog::SetCommandButtonsEnabled(bool enabled) {
    for (QPushButton* button : {ui->programButton, ui->saveButton, ui->readButton, ui->loadButton,
                                ui->compareButton, ui->identifyButton}) {
        button->setEnabled(enabled);
    }
}

void MainDialog::EnableOptionButtonsForDisplayedDevice() {
    ui->resetHighButton->setEnabled(true);
    ui->resetLowButton->setEnabled(true);
    if (StationOffersExpressAndBusy(displayedDevice.name)) {
        for (QPushButton* button : {ui->serialOutputButton, ui->parallelOutputButton, ui->busyFloatingButton, ui->busyPulledDownButton}) {
            button->setEnabled(true);
        }
    }
}

void MainDialog::ReEnableCommands() {
    SetCommandButtonsEnabled(true);
    EnableOptionButtonsForDisplayedDevice();
}

void MainDialog::SetOptionButtonsEnabled(bool enabled) {
    for (QPushButton* button : {ui->resetHighButton, ui->resetLowButton, ui->serialOutputButton, ui->parallelOutputButton,
                                ui->busyFloatingButton, ui->busyPulledDownButton}) {
        button->setEnabled(enabled);
    }
}

int MainDialog::PressedIndex(const QButtonGroup* pair, const QAbstractButton* first) {
    const QAbstractButton* pressed = pair->checkedButton();
    if (!pressed) {
        return -1;
    }
    return pressed == first ? 0 : 1;
}

void MainDialog::TakeOptionChoices() {
    resetChoice = PressedIndex(ui->resetChoiceGroup, ui->resetHighButton);
    outputChoice = PressedIndex(ui->outputChoiceGroup, ui->serialOutputButton);
    busyChoice = PressedIndex(ui->busyChoiceGroup, ui->busyFloatingButton);
}

void MainDialog::accept() {
    if (operationRunning) {
        stopAsked = true;
        quitAsked = true;
        return;
    }
    if (!MayDropUnsavedRead("Quit anyway?")) {
        return;
    }
    TakeOptionChoices();
    QDialog::accept();
}

void MainDialog::reject() {
    if (operationRunning) {
        stopAsked = true;
        return;
    }
    if (MayDropUnsavedRead("Quit anyway?")) {
        QDialog::reject();
    }
}

// An enabled button or the port selector takes a click for itself, even one it passes on to
// the window; texts, frames and disabled buttons (which take no clicks) let it through.
bool MainDialog::TakenByControl(const QPoint& at) const {
    for (const QWidget* widget = childAt(at); widget && widget != this; widget = widget->parentWidget()) {
        if ((qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)) &&
            widget->isEnabled()) {
            return true;
        }
    }
    return false;
}

void MainDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && !TakenByControl(event->position().toPoint())) {
        emit rightButtonPressed();
        return;
    }
    QDialog::mousePressEvent(event);
}

void MainDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OwnerShown();
}

void MainDialog::closeEvent(QCloseEvent* event) {
    // The close box must not end the window under a running operation: it asks to stop it.
    if (operationRunning) {
        stopAsked = true;
        quitAsked = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);   // goes through reject()
}

void MainDialog::AskToStopOperation() {
    const bool thenQuit = quitAsked;
    stopAsked = false;
    quitAsked = false;
    if (programmer.stopRequested) {
        return;
    }
    const bool stop = operatorServices.ShowMessage("Stop the operation in progress?", windowTitle().toStdString(),
                                                   MessageIcon::Exclamation,
                                                   MessageButtons::YesNoDefaultNo) == MessageAnswer::Yes;
    if (stop) {
        programmer.stopRequested = true;
        if (thenQuit) {
            quitAfterStop.start(20);
        }
    }
}

void MainDialog::QuitWhenIdle() {
    // The operation ends within its word or chunk; what it then tells the operator is read first.
    const QWidget* modal = QApplication::activeModalWidget();
    if (operationRunning || (modal && modal != this)) {
        return;
    }
    quitAfterStop.stop();
    accept();
}

void MainDialog::SetStatusLineVisible(bool visible) {
    ui->statusLabel->setVisible(visible);
    ui->statusText->setVisible(visible);
    ui->statusProgress->setVisible(visible && ui->statusProgress->value() >= 0);
}

void MainDialog::SetStatusLineText(const std::string& text) {
    ui->statusText->setText(QString::fromStdString(text));
}

void MainDialog::SetStatusLineProgress(int percent) {
    if (percent < 0) {
        ui->statusProgress->reset();   // no progress: the bar stays out of sight
        ui->statusProgress->setVisible(false);
        return;
    }
    ui->statusProgress->setValue(std::min(percent, 100));
}

void MainDialog::RepaintStatusLine() {
    ui->statusRow->repaint();
    // The operation holds the thread: paint what else changed and let the desktop see the
    // window alive. The window takes no clicks or keys until it ends, but the close box,
    // Escape and Quit ask whether to stop it.
    operationRunning = true;
    {
        OperationInputFilter filter(*this);
        QCoreApplication::instance()->installEventFilter(&filter);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::instance()->removeEventFilter(&filter);
    }
    if (stopAsked) {
        AskToStopOperation();
    }
    operationRunning = false;
}
