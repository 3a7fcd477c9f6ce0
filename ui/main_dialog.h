#pragma once
#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "buffer/load_save_commands.h"
#include "driver/parallel_ports.h"
#include "engine/status_line.h"

class Programmer;
struct PromDevice;
class RecordFile;
class OperatorServices;
class QAbstractButton;
class QButtonGroup;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QMouseEvent;
class QShowEvent;

namespace Ui {
class MainDialog;
}

// The station's one window: the command buttons, the PROM and buffer panels, the port selector
// and the status line that long operations write into. Each command runs to its end on the
// window's thread; the window registers itself as the status-line window while it exists.
//
// Controls are named for what they are ("identifyButton") and keep their resource id in a
// "controlId" property.
class MainDialog : public QDialog, public StatusLineWindow, private BufferPanel {
    Q_OBJECT

public:
    // Window start: becomes the owner of the station's boxes and dialogs, judges the port driver's
    // version (telling the operator about an old or silent driver), then sets up the window.
    MainDialog(Programmer& programmer, RecordFile& recordFile, std::string& defaultFilePattern,
               OperatorServices& operatorServices, QWidget* parent = nullptr);
    ~MainDialog() override;

    // Ports beyond the three classic ones (a PCI Express card's), offered as "LPT4 (0xD010)"
    // and on after the classic entries; a USB bridge's as "LPT4 (USB)", or with its ppdev node
    // where there are several ("LPT4 (USB, /dev/parport1)").
    void AddPortEntries(const std::vector<driver::ParallelPort>& ports);
    // Which USB bridge the bridges' base names; the operator's choice of another is told to
    // `chooseUsbBridge` before the port driver learns the base.
    unsigned usbBridge = driver::kFirstUsbBridge;
    std::function<void(unsigned usbBridge)> chooseUsbBridge;
    // True while a command works on the part (the window then takes no input).
    bool OperationRunning() const { return operationRunning; }

    // Refreshes the PROM information and buffer panels from the current device, with a fresh
    // blank check when asked, and enables the commands once a device is known.
    void UpdatePromPanel(bool withBlankCheck);

    // Takes the option-button pairs into resetChoice, outputChoice and busyChoice.
    void TakeOptionChoices();

    // Quit (and Enter on it) and Escape: both ask first when a PROM read would be lost, and
    // during an operation ask whether to stop it instead.
    void accept() override;
    void reject() override;

    // Adds an entry above the About entry of the window menu.
    void AddWindowMenuEntry(const std::string& text, std::function<void()> action);

    // Asks the desktop to draw the operator's eye to the window (its urgency hint). A long
    // operation that ends while another window is active calls it.
    std::function<void()> askForAttention;

    // Index of the pressed button in each option pair; -1 while none is pressed.
    int resetChoice = -1;
    int busyChoice = -1;
    int outputChoice = -1;

    // StatusLineWindow
    void SetStatusLineVisible(bool visible) override;
    void SetStatusLineText(const std::string& text) override;
    void SetStatusLineProgress(int percent) override;
    void RepaintStatusLine() override;

signals:
    // The right mouse button went down on the window background.
    void rightButtonPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool TakenByControl(const QPoint& at) const;
    // The boxes that waited at start for the window come up over it.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A record file dropped on the window is loaded as the Load button would load it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnIdentifyProm();
    void OnPortSelect(int index);
    void OnAbout();

    // The other commands. Each is defined in a file of its own and connected to its button
    // (and the PROM information to rightButtonPressed) by ConnectCommandButtons().
    void ConnectCommandButtons();
    void OnReadProm();
    void OnProgramProm();
    void OnCompareProm();
    void OnLoadFile();
    void LoadDroppedFile(const std::string& path);
    void OnSaveFile();
    void OnViewBuffer();
    void OnPromInformation();

    // The program command's checks before it programs: the part in the socket is identified
    // again, and a change of type (and a part smaller than the buffer) needs the operator's
    // consent. False when programming must not go on; the device seen before is current then.
    bool ConfirmDeviceToProgram();
    // False when an identification emptied a buffer that held a file or a read, and the operator
    // does not agree to program it empty (the option bits alone).
    bool MayProgramEmptyBuffer();
    // False when the buffer holds a bitstream in the other bit order and the operator does not
    // agree to program it so.
    bool MayProgramOtherBitOrder();
    // Checks that the part can take the buffer, runs ProgramDevice with `options` and tells the
    // operator how it went. False when programming ran and failed (the part may have changed).
    bool ProgramAndReport(uint32_t options);
    // Enables the six command buttons and the option pairs the shown device has.
    void ReEnableCommands();
    // The presence check before a command works the part; false after telling the operator
    // why the programmer cannot be used.
    bool ProgrammerAnswers();
    // True when nothing unsaved is in the buffer, or the operator agrees to lose it.
    bool MayDropUnsavedRead(const std::string& question);
    // Asks whether to stop the operation under way (the close box, Escape or Quit during it).
    void AskToStopOperation();
    // The close box or Quit asked to stop an operation: once nothing runs and no message is
    // left open, the station ends as Quit ends it.
    void QuitWhenIdle();
    // The lines of the displayed device: name, size, word size and option bits.
    void ShowPartLines();
    // The option-bit lines for the part in the socket: its reset polarity, and for the V family
    // its busy pin and express output; blank while they are not known.
    void ShowOptionBitLines(const std::string& deviceName);
    void ClearOptionBitLines();
    // A load or save that named the buffer after a file leaves no unsaved read behind.
    void NoteBufferFileCommand();
    // The path of the one local file a drag carries; empty when it carries anything else or
    // while Load is disabled.
    QString DroppableFile(const QMimeData* data) const;
    // After a read, program, compare or blank check begun at `startedAt` (process clock
    // microseconds): one that ran long while the operator was in another window asks for attention.
    void AskForAttentionAfter(uint64_t startedAt);

    // BufferPanel
    void ShowBufferState(const std::string& text) override;
    void ShowChecksum(uint16_t checksum) override;
    void EnableViewBuffer() override;
    void ShowBitstreamDesign(const std::optional<BitstreamDesign>& design) override;

    void ReportDriverVersion();
    // After an operation: a port that stopped answering is said, not left to the panel's lines.
    void ReportLostPort(const char* caption);
    void SetUpWindowMenu();
    void SelectPortEntry();
    // Enables or disables the six command buttons: Program, Save, Read, Load, Compare, Identify.
    void SetCommandButtonsEnabled(bool enabled);
    void SetOptionButtonsEnabled(bool enabled);
    // Enables the reset pair, and the busy and output pairs when the shown device has them.
    void EnableOptionButtonsForDisplayedDevice();
    static int PressedIndex(const QButtonGroup* pair, const QAbstractButton* first);

    Programmer& programmer;
    RecordFile& recordFile;
    std::string& defaultFilePattern;
    OperatorServices& operatorServices;
    std::unique_ptr<Ui::MainDialog> ui;
    // Set while a running operation lets the window handle its pending events.
    bool operationRunning = false;
    // The operator asked (close box, Escape, Quit) to stop the operation under way; with the
    // close box or Quit, to end the station after it.
    bool stopAsked = false;
    bool quitAsked = false;
    QTimer quitAfterStop;
    // The buffer holds a PROM read that no save has written out yet.
    bool readNotSaved = false;
    // The buffer holds a read that was stopped or failed: part PROM, part what was there before.
    bool readIncomplete = false;
    // The type the station was last told to work with: identified, or agreed to at a type
    // change. A part of another type found in the socket is shown, and is asked about at each
    // Program until the operator agrees; nullptr until an identification.
    const PromDevice* partTaken = nullptr;
    // What the buffer held ("File - image.mcs") when the last identification emptied it; empty
    // when it held nothing then.
    std::string emptiedBufferHeld;
    // The design the bitstream file in the buffer names; dropped once the buffer holds anything
    // but what a file brought in (a read, an identification's empty buffer).
    std::optional<BitstreamDesign> bufferDesign;
    // The port selector's entries, in their order: a base, and which USB bridge for theirs.
    struct SelectorPort {
        uint16_t base;
        unsigned usbBridge;
        bool operator==(const SelectorPort&) const = default;
    };
    std::vector<SelectorPort> selectorPorts{{0x378, 0}, {0x278, 0}, {0x3BC, 0}};
    friend class OperationInputFilter;
};

