// A part of the same type put into the socket while a command reads the array, as an operator
// does with the simulator's window: Program, Read, Identify and Compare end without a success,
// saying that the part was changed.
#include <algorithm>
#include <string>
#include <vector>

#include "command_window_fixture.h"
#include "random_image.h"

namespace {

// Stands between the station's window and its status line: once the line shows a text that
// begins with `trigger`, the simulator swaps the part in the socket at its next access.
class SwapWhenShown final : public StatusLineWindow {
public:
    SwapWhenShown(StatusLineWindow& window, sim::SimulatedProgrammer& programmer, std::string trigger,
                  sim::SimulatedProm swappedIn)
        : window(window), programmer(programmer), trigger(std::move(trigger)), swappedIn(std::move(swappedIn)) {
        SetStatusLineWindow(this);
    }
    ~SwapWhenShown() override { SetStatusLineWindow(&window); }

    void SetStatusLineText(const std::string& text) override {
        window.SetStatusLineText(text);
        if (!swapped && text.rfind(trigger, 0) == 0) {
            programmer.SwapPartAfter(0, swappedIn);
            swapped = true;
        }
    }
    void SetStatusLineVisible(bool visible) override { window.SetStatusLineVisible(visible); }
    void SetStatusLineProgress(int percent) override { window.SetStatusLineProgress(percent); }
    void RepaintStatusLine() override { window.RepaintStatusLine(); }

    bool swapped = false;

private:
    StatusLineWindow& window;
    sim::SimulatedProgrammer& programmer;
    const std::string trigger;
    const sim::SimulatedProm swappedIn;
};

class PartChangedMidRun : public CommandWindowTest {
protected:
    // An XC17V16 whose first 256 KiB are random and the rest erased.
    sim::SimulatedProm Programmed() {
        sim::SimulatedProm part = Blank(programmer, "XC17V16");
        const std::vector<uint8_t> data = RandomImage(256 * 1024, 31);
        std::copy(data.begin(), data.end(), part.contents.begin());
        return part;
    }
    void FillBuffer(const std::vector<uint8_t>& bytes) { std::copy(bytes.begin(), bytes.end(), programmer.buffer.get()); }
    bool SocketHolds(const sim::SimulatedProm& part) { return simulated.programmer.Part()->contents == part.contents; }
};

TEST_F(PartChangedMidRun, ABlankPartPutInDuringTheVerifyIsNoPartProgrammed) {
    Identify("XC17V16");
    FillBuffer(Programmed().contents);
    operatorScript.promptAnswers = {PromptAnswer::First, PromptAnswer::First, PromptAnswer::First};
    const sim::SimulatedProm blank = Blank(programmer, "XC17V16");
    SwapWhenShown swap(Window(), simulated.programmer, "Part Verify: 50%", blank);
    Click("programButton");
    ASSERT_TRUE(swap.swapped);
    // The verify is the programming run's last pass: the run is named, not the pass.
    EXPECT_EQ(OnlyMessage().text, "Device did not program correctly: The PROM was changed or replaced during the "
                                  "programming: it no longer reads as it did");
    EXPECT_EQ(OnlyMessage().caption, "Device Programming Error");
    EXPECT_TRUE(SocketHolds(blank));
}

TEST_F(PartChangedMidRun, APartPutInDuringAReadLeavesAFailedReadThatIsNotThePart) {
    Identify("XC17V16");
    SwapWhenShown swap(Window(), simulated.programmer, "Part Read: 43%", Programmed());
    Click("readButton");
    ASSERT_TRUE(swap.swapped);
    EXPECT_EQ(OnlyMessage().text, "The PROM was changed or replaced during the read: it no longer reads as it did");
    EXPECT_EQ(OnlyMessage().caption, "Part Read");
    EXPECT_EQ(Text("bufferStateLine"), "Buffer State: XC17V16 contents, read failed");
}

TEST_F(PartChangedMidRun, APartPutInDuringTheBlankCheckOfAnIdentificationIsNotCalledBlank) {
    SwapWhenShown swap(Window(), simulated.programmer, "Blank Check: 9%", Programmed());
    simulated.programmer.InsertPart(Blank(programmer, "XC17V16"));
    Click("identifyButton");
    ASSERT_TRUE(swap.swapped);
    EXPECT_EQ(Text("promBlankLine"), "PROM blank: Not checked");
    EXPECT_EQ(OnlyMessage().text,
              "The PROM was changed or replaced during the blank check: it no longer reads as it did");

    // The part now in the socket, identified afresh.
    operatorScript.messages.clear();
    Click("identifyButton");
    EXPECT_EQ(Text("promBlankLine"), "PROM blank: No");
}

TEST_F(PartChangedMidRun, ABlankPartPutInDuringACompareIsNoMatch) {
    const sim::SimulatedProm part = Programmed();
    Identify(part);
    FillBuffer(part.contents);
    SwapWhenShown swap(Window(), simulated.programmer, "Part Verify: 50%", Blank(programmer, "XC17V16"));
    Click("compareButton");
    ASSERT_TRUE(swap.swapped);
    EXPECT_EQ(OnlyMessage().text, "Device and Buffer compare FAILED!!: The PROM was changed or replaced during the "
                                  "compare: it no longer reads as it did");
}

}  // namespace
