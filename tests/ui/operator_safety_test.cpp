// What keeps the operator from harm at the station window: no command works a part without a
// programmer, a running operation can be stopped, and a PROM read is not lost by a stray key.
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QWindow>
#include <filesystem>

#include "command_window_fixture.h"

namespace {

const std::string kUnsavedRead = "The buffer holds a PROM read that was not saved. ";

class OperatorSafety : public CommandWindowTest {
protected:
    // Closes the window (as the close box does) once the status line shows `text`.
    void CloseWhenStatusShows(const std::string& text) {
        closer = std::make_unique<QTimer>();
        QObject::connect(closer.get(), &QTimer::timeout, [this, text] {
            if (Text("statusText").rfind(text, 0) == 0) {
                closer->stop();
                window->close();
            }
        });
        closer->start(0);
    }

    std::unique_ptr<QTimer> closer;
};

TEST_F(OperatorSafety, EveryPartCommandChecksTheProgrammerFirstAndTouchesNothingWithoutOne) {
    struct Case {
        sim::ProgrammerFault fault;
        const char* text;
    };
    for (const Case& c : {Case{sim::ProgrammerFault::Absent,
                               "Programmer not present. If programmer is connected, check battery and cable (if used)"},
                          Case{sim::ProgrammerFault::FlatBattery,
                               "Programmer not present. If programmer is connected, check battery and cable (if used)"},
                          Case{sim::ProgrammerFault::NoPulseAnswer, "Programmer micro controller error, pulse not found."}}) {
        sim::SimulatedProm part = Blank(programmer, "XC1765D");
        part.contents.assign(part.contents.size(), 0x5A);
        simulated.programmer.SetFault(sim::ProgrammerFault::None);
        Identify(part);
        std::fill_n(programmer.buffer.get(), programmer.bufferLength, 0x00);
        simulated.programmer.SetFault(c.fault);
        for (const char* command : {"readButton", "programButton", "compareButton"}) {
            SCOPED_TRACE(command);
            Choose("resetHighButton");
            Click(command);
            const ScriptedOperator::Message message = OnlyMessage();
            EXPECT_EQ(message.text, c.text);
            EXPECT_EQ(message.caption, "Programmer Check");
            EXPECT_EQ(programmer.buffer[0], 0x00) << "the buffer is untouched";
            EXPECT_EQ(simulated.programmer.PulsesGiven(), 0u);
            EXPECT_EQ(simulated.programmer.Part()->contents[0], 0x5A);
            EXPECT_EQ(EnabledButtons(), kPlainPartButtons);
            operatorScript.messages.clear();
        }
    }
}

// The close box and Quit stop the operation at the operator's word and then end the station;
// Escape stops it alone.
TEST_F(OperatorSafety, TheCloseBoxAndQuitStopAnOperationAndThenEndTheStation) {
    for (const bool byQuitButton : {false, true}) {
        SCOPED_TRACE(byQuitButton ? "Quit" : "close box");
        Identify("XC17S10");
        Window().show();
        closer = std::make_unique<QTimer>();
        QObject::connect(closer.get(), &QTimer::timeout, [this, byQuitButton] {
            if (Text("statusText").rfind("Part Read: ", 0) != 0) {
                return;
            }
            closer->stop();
            if (!byQuitButton) {
                window->close();
                return;
            }
            // A click as the desktop delivers it, to the window first: the window takes no input
            // while the read runs, but Quit is heard.
            QPushButton* quit = Find<QPushButton>("quitButton");
            const QPoint global = quit->mapToGlobal(quit->rect().center());
            const QPointF inWindow = QPointF(window->mapFromGlobal(global));
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent click(type, inWindow, QPointF(global), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(window->windowHandle(), &click);
            }
        });
        closer->start(0);
        operatorScript.answers = {MessageAnswer::Yes};
        Click("readButton");
        ASSERT_EQ(operatorScript.messages.size(), 1u);
        EXPECT_EQ(operatorScript.messages[0].text, "Stop the operation in progress?");
        EXPECT_EQ(operatorScript.messages[0].buttons, MessageButtons::YesNoDefaultNo);
        EXPECT_EQ(Text("bufferStateLine"), "Buffer State: XC17S10 contents, read stopped by the operator");
        EXPECT_EQ(simulated.programmer.PowerModeHistory().back(), 1);
        for (int i = 0; i < 50 && Window().isVisible(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        EXPECT_FALSE(Window().isVisible()) << "the station ends once the read has stopped";
        EXPECT_EQ(operatorScript.messages.size(), 1u) << "a stopped read is no read to keep";
        window.reset();
        operatorScript.messages.clear();
    }
}

TEST_F(OperatorSafety, EscapeStopsAProgramAndSaysHowFarItGot) {
    Identify("XC1765E");
    std::fill_n(programmer.buffer.get(), programmer.bufferLength, 0x00);
    Window().show();
    closer = std::make_unique<QTimer>();
    QObject::connect(closer.get(), &QTimer::timeout, [this] {
        if (Text("statusText").rfind("Programming: ", 0) == 0) {
            closer->stop();
            QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    });
    closer->start(0);
    operatorScript.answers = {MessageAnswer::No};   // the first time the operator thinks better of it
    operatorScript.whileMessageShown = [this] {
        if (operatorScript.messages.size() == 1) {
            closer->start(0);
        }
    };
    operatorScript.answers.push_back(MessageAnswer::Yes);
    Choose("resetHighButton");
    Click("programButton");
    ASSERT_EQ(operatorScript.messages.size(), 3u);
    const std::string text = operatorScript.messages.back().text;
    EXPECT_EQ(text.rfind("Device did not program correctly: Stopped by the operator. ", 0), 0u) << text;
    EXPECT_NE(text.find(" of 2048 words were programmed."), std::string::npos) << text;
    EXPECT_EQ(simulated.programmer.PowerModeHistory().back(), 1);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(EnabledButtons(), kPlainPartButtons);
}

TEST_F(OperatorSafety, QuitEscapeAndIdentifyAskBeforeAnUnsavedReadIsLost) {
    Identify("XC1765D");
    Window().show();
    Click("readButton");
    operatorScript.messages.clear();

    operatorScript.answers = {MessageAnswer::No, MessageAnswer::No, MessageAnswer::No};
    Click("quitButton");   // Quit
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &escape);
    const uint64_t accesses = simulated.programmer.RegisterAccesses();
    Click("identifyButton");
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(simulated.programmer.RegisterAccesses(), accesses) << "no identification";
    ASSERT_EQ(operatorScript.messages.size(), 3u);
    EXPECT_EQ(operatorScript.messages[0].text, kUnsavedRead + "Quit anyway?");
    EXPECT_EQ(operatorScript.messages[0].buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_EQ(operatorScript.messages[1].text, kUnsavedRead + "Quit anyway?");
    EXPECT_EQ(operatorScript.messages[2].text, kUnsavedRead + "Identify anyway?");

    // Saved, the read may go without a word.
    const std::string saved = (std::filesystem::temp_directory_path() / "operator-safety-read.bin").string();
    operatorScript.messages.clear();
    operatorScript.files = {saved};
    Click("saveButton");
    Click("quitButton");
    EXPECT_TRUE(operatorScript.messages.empty());
    EXPECT_FALSE(Window().isVisible());
    std::filesystem::remove(saved);
}

}  // namespace

namespace {

// Program decides by the option bits of the part in the socket when it programs, not by those
// of the part identified before it: the socket is changed between the two here.
TEST_F(OperatorSafety, ProgramDecidesByTheOptionBitsOfThePartInTheSocket) {
    Identify("XC1765D");   // reset unprogrammed
    Insert("XC1765D", true);
    Choose("resetHighButton");
    Click("programButton");
    EXPECT_EQ(OnlyMessage().text, "Device programmed. Reset polarity already active low. Nothing was programmed.");
    EXPECT_EQ(OnlyMessage().caption, "Program Device Error");
    EXPECT_EQ(simulated.programmer.PulsesGiven(), 0u);
    EXPECT_EQ(Text("resetActiveLine"), "Reset Active: Low");

    // The other way round: a fresh part after one whose reset was programmed.
    operatorScript.messages.clear();
    Insert("XC1765D");
    Click("programButton");
    EXPECT_EQ(OnlyMessage().text, "PROM programmed and verified successfully");
    EXPECT_FALSE(simulated.programmer.Part()->resetProgrammed);
    EXPECT_EQ(Text("resetActiveLine"), "Reset Active: High");
}

// Load and Save ask before a PROM read is lost or an incomplete one is written out.
TEST_F(OperatorSafety, LoadAsksBeforeAnUnsavedReadAndSaveBeforeAnIncompleteOne) {
    Identify("XC1765D");
    Click("readButton");
    ASSERT_EQ(Text("bufferStateLine"), "Buffer State: XC1765D contents");
    operatorScript.messages.clear();
    operatorScript.answers = {MessageAnswer::No};
    Click("loadButton");
    ASSERT_EQ(operatorScript.messages.size(), 1u);
    EXPECT_EQ(operatorScript.messages[0].text, kUnsavedRead + "Load a file anyway?");
    EXPECT_EQ(operatorScript.messages[0].buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_TRUE(operatorScript.fileRequests.empty());

    // A read the port lost half-way: part PROM, part what was there before.
    operatorScript.messages.clear();
    simulated.programmer.SetFaultAfter(sim::ProgrammerFault::PortLost, 100'000);
    Click("readButton");
    simulated.programmer.SetFault(sim::ProgrammerFault::None);
    operatorScript.messages.clear();
    operatorScript.answers = {MessageAnswer::No};
    Click("saveButton");
    ASSERT_EQ(operatorScript.messages.size(), 1u);
    EXPECT_EQ(operatorScript.messages[0].text, "The buffer holds an incomplete read. Save it anyway?");
    EXPECT_EQ(operatorScript.messages[0].buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_TRUE(operatorScript.fileRequests.empty());
    // Nor is an incomplete read worth a question before it is replaced.
    operatorScript.messages.clear();
    operatorScript.files = {""};
    Click("loadButton");
    EXPECT_TRUE(operatorScript.messages.empty());
    EXPECT_EQ(operatorScript.fileRequests.size(), 1u);
}

// The panel shows what is known of the part in the socket and nothing left from another part
// or another operation.
TEST_F(OperatorSafety, ThePanelShowsNothingOfAnEarlierPart) {
    sim::SimulatedProm part = Blank(programmer, "XC17V16");
    part.busyProgrammed = true;
    part.expressProgrammed = true;
    Identify(part);
    EXPECT_EQ(Text("busyPinLine"), "Busy Pin: Pulled Down");
    EXPECT_EQ(Text("expressOutputLine"), "Express Output: Parallel");

    // A blank check the port lost leaves "Not checked"; the next identification finds nothing
    // and says so without that left over.
    simulated.programmer.RemovePart();
    Click("identifyButton");
    EXPECT_EQ(Text("promNameLine"), "PROM name: No Device found");
    EXPECT_EQ(Text("resetActiveLine"), "Reset Active:");
    EXPECT_EQ(Text("busyPinLine"), " ");
    EXPECT_EQ(Text("expressOutputLine"), " ");
    EXPECT_EQ(Text("promBlankLine"), "PROM blank: No");

    // A part that stops answering while it is identified is told of, not just "No Device found".
    Insert("XC1765D");
    const uint64_t before = simulated.programmer.RegisterAccesses();
    ASSERT_TRUE(programmer.Identify(true));
    const uint64_t identification = simulated.programmer.RegisterAccesses() - before;
    operatorScript.messages.clear();
    // Pulled during the last look at its identifier, after its option bits (the presence check
    // comes first, a few dozen accesses).
    simulated.programmer.RemovePartAfter(identification - 5000);
    Click("identifyButton");
    ASSERT_EQ(operatorScript.messages.size(), 1u);
    EXPECT_EQ(operatorScript.messages[0].caption, "Part Identify");
    EXPECT_EQ(operatorScript.messages[0].text.rfind("The PROM stopped answering during identification", 0), 0u)
        << operatorScript.messages[0].text;
    EXPECT_EQ(Text("resetActiveLine"), "Reset Active:");
}

}  // namespace
