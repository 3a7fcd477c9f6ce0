#include "buffer/bitstream_inspection.h"
#include "engine/programmer.h"
#include "engine/verdicts.h"
#include "platform/clock.h"
#include "ui/main_dialog.h"
#include "buffer/operator_services.h"
#include "ui/program_options.h"
#include "ui_main_dialog.h"

// The commands keep the six command buttons disabled until they end, message boxes included.
// The wait cursor shows while the part is worked on, not over a message box.


void MainDialog::OnReadProm() {
    operatorServices.SetWaitCursor(true);
    SetCommandButtonsEnabled(false);
    ui->resetHighButton->setEnabled(false);
    ui->resetLowButton->setEnabled(false);
    if (!ProgrammerAnswers()) {
        ReEnableCommands();
        return;
    }
    operatorServices.SetWaitCursor(true);
    // How the read went shows in the buffer-state line; it asks for no message.
    const uint64_t startedAt = platform::ProcessClock().NowMicroseconds();
    programmer.ReadPart();
    // A read that did not end is no read to keep: the buffer holds part of the PROM and part of
    // what was there before.
    readIncomplete = !programmer.failureText.empty();
    readNotSaved = !readIncomplete;
    EnableViewBuffer();
    ShowBufferState(programmer.bufferStateText);
    programmer.UpdateChecksum();
    ShowChecksum(programmer.checksum);
    ReEnableCommands();
    operatorServices.SetWaitCursor(false);
    AskForAttentionAfter(startedAt);
    // A stop the operator asked for shows in the buffer-state line alone.
    if (!programmer.failureText.empty() && !programmer.stopRequested) {
        operatorServices.ShowMessage(programmer.failureText, "Part Read", MessageIcon::Stop, MessageButtons::Ok);
    }
}

void MainDialog::OnProgramProm() {
    TakeOptionChoices();
    if (!programmer.currentDevice) {
        operatorServices.ShowMessage("Device not present. Programmer will attempt to identify device",
                                     "Progam Device Error", MessageIcon::Stop, MessageButtons::Ok);
        return;
    }
    SetCommandButtonsEnabled(false);
    ui->busyPinLine->setText(" ");
    ui->expressOutputLine->setText(" ");
    SetOptionButtonsEnabled(false);

    if (!ProgrammerAnswers() || !ConfirmDeviceToProgram() || !MayProgramEmptyBuffer() || !MayProgramOtherBitOrder()) {
        ReEnableCommands();
        return;
    }
    // The part about to be programmed decides which option bits are asked for: after an
    // accepted change of type the panel still shows the part that was taken out.
    const ProgramOptions options = GatherProgramOptions({resetChoice, busyChoice, outputChoice},
                                                        StationOffersExpressAndBusy(programmer.currentDevice->name), operatorServices);
    bool failed = false;
    if (options.aborted) {
        operatorServices.ShowMessage("Programming Aborted", "Program Options Not Entered", MessageIcon::Exclamation,
                                     MessageButtons::Ok);
    } else {
        failed = !ProgramAndReport(options.word);
    }

    operatorServices.SetWaitCursor(true);
    // Only after a failure is the part worth a blank check.
    UpdatePromPanel(failed);
    if (options.aborted) {
        // Nothing was programmed: "not blank" would be a guess about a part that may well be.
        ui->promBlankLine->setText(QString::fromStdString(BlankLine(BlankVerdict::NotChecked)));
    }
    ReEnableCommands();
    operatorServices.SetWaitCursor(false);
}

bool MainDialog::MayProgramEmptyBuffer() {
    // An identification clears the buffer: a file loaded before it is gone, and the operator may
    // not have seen the buffer line say so.
    return programmer.bufferStateText != kEmptyBufferState || emptiedBufferHeld.empty() ||
           operatorServices.ShowMessage("The buffer is empty: the last identification cleared it (it held " +
                                            emptiedBufferHeld +
                                            "). Program the PROM anyway? Its data stay erased; only the option bits "
                                            "are programmed.",
                                        "Empty Buffer", MessageIcon::Exclamation,
                                        MessageButtons::YesNoDefaultNo) == MessageAnswer::Yes;
}

bool MainDialog::MayProgramOtherBitOrder() {
    // A one-time part programmed so never configures the FPGA.
    return !HoldsOtherBitOrder(programmer.buffer.get(), programmer.GetBufferLength()) ||
           operatorServices.ShowMessage(std::string("The buffer holds ") + kOtherBitOrderText +
                                            ". Program the PROM anyway?",
                                        "Bit Order", MessageIcon::Exclamation,
                                        MessageButtons::YesNoDefaultNo) == MessageAnswer::Yes;
}

bool MainDialog::ConfirmDeviceToProgram() {
    const PromDevice* saved = programmer.currentDevice;
    // The part in the socket now, with the option bits it holds now: programming decides by them.
    const bool identified = programmer.IdentifyBeforeProgramming();
    if (!identified) {
        programmer.currentDevice = saved;
        if (programmer.MustEnd()) {
            operatorServices.ShowMessage(programmer.EndedText(), "Program Device Error", MessageIcon::None,
                                         MessageButtons::Ok);
        } else {
            operatorServices.ShowMessage("No Device found in programmer. Programming aborted", "Program Device Error",
                                         MessageIcon::None, MessageButtons::Ok);
        }
        // Whatever the panel said of the part shown is not known of what is in the socket now.
        ui->promBlankLine->setText(QString::fromStdString(BlankLine(BlankVerdict::NotChecked)));
        return false;
    }
    const PromDevice& found = *programmer.currentDevice;
    // A type shown but not taken (No below) is asked about again.
    const PromDevice& taken = partTaken ? *partTaken : *saved;
    if (found.name == taken.name) {
        ShowOptionBitLines(found.name);
        return true;
    }
    // Nothing of the part shown is known of the one in the socket, nor the other way round.
    ClearOptionBitLines();
    // A careless Enter must not commit a one-time part to what the operator did not look at.
    const auto ask = [this](const std::string& question, const std::string& caption) {
        return operatorServices.ShowMessage(question, caption, MessageIcon::Exclamation,
                                            MessageButtons::YesNoDefaultNo) == MessageAnswer::Yes;
    };
    bool goOn = ask("Device has changed from: " + taken.name + " to " + found.name +
                        ". Do you want to continue programming?",
                    "Device Type Change Warning");
    if (goOn && found.sizeBits / 8 < programmer.GetBufferLength()) {
        goOn = ask(std::string("New device is smaller than program buffer. ") +
                       "You may use the Xilinx Prom File Formatter program to split the program into smaller files. " +
                       "Do you want to continue programming anyway?",
                   "Device Size Different Than Program Buffer");
    }
    // The part in the socket is the one shown from here on, with the option bits just read,
    // whether it is programmed now or not.
    programmer.DescribeCurrentDevice(displayedDevice);
    ShowPartLines();
    ui->promBlankLine->setText(QString::fromStdString(BlankLine(BlankVerdict::NotChecked)));
    if (goOn) {
        partTaken = &found;
    }
    return goOn;
}

bool MainDialog::ProgramAndReport(uint32_t options) {
    operatorServices.SetWaitCursor(true);
    // One read of the part first: a part that holds a 0 where the buffer has a 1 is refused
    // before any pulse. Nothing was changed, so the panel needs no blank check afterwards.
    const uint64_t startedAt = platform::ProcessClock().NowMicroseconds();
    if (!CheckBeforeProgramming(programmer, options)) {
        operatorServices.SetWaitCursor(false);
        AskForAttentionAfter(startedAt);
        operatorServices.ShowMessage(programmer.failureText, "Program Device Error", MessageIcon::Exclamation,
                                     MessageButtons::Ok);
        return true;
    }
    const Verdict programmed = ProgramAndVerify(programmer, options);
    operatorServices.SetWaitCursor(false);
    AskForAttentionAfter(startedAt);
    if (programmed.success) {
        operatorServices.ShowMessage(programmed.text, "Programming Complete", MessageIcon::None, MessageButtons::Ok);
    } else {
        operatorServices.ShowMessage(programmed.text, "Device Programming Error", MessageIcon::Exclamation,
                                     MessageButtons::Ok);
    }
    return programmed.success;
}

void MainDialog::OnCompareProm() {
    operatorServices.SetWaitCursor(true);
    SetCommandButtonsEnabled(false);
    EnableOptionButtonsForDisplayedDevice();
    if (!ProgrammerAnswers()) {
        ReEnableCommands();
        return;
    }
    operatorServices.SetWaitCursor(true);
    const uint64_t startedAt = platform::ProcessClock().NowMicroseconds();
    const Verdict compared = CompareWithBuffer(programmer);
    operatorServices.SetWaitCursor(false);
    AskForAttentionAfter(startedAt);
    operatorServices.ShowMessage(compared.text, "Compare", compared.success ? MessageIcon::None : MessageIcon::Exclamation,
                                 MessageButtons::Ok);
    ReEnableCommands();
}
