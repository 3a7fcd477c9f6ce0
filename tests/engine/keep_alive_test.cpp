// A long step never holds the window or a stop for long: between two repaints (each also a
// chance to see a stop) at most half a second of port time passes, directly and through the
// port driver, whose requests last seconds on the largest part.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/status_line.h"
#include "programming_fixture.h"
#include "wire/register_patterns.h"

namespace {

// Half a second at the 1 µs a register access takes.
constexpr uint64_t kLongestHoldAccesses = 500'000;

// Measures the register accesses between two repaints.
class RepaintGaps final : public StatusLineWindow {
public:
    explicit RepaintGaps(sim::SimulatedProgrammer& port) : port(port), last(port.RegisterAccesses()) {
        SetStatusLineWindow(this);
    }
    ~RepaintGaps() override { SetStatusLineWindow(nullptr); }
    RepaintGaps(const RepaintGaps&) = delete;
    RepaintGaps& operator=(const RepaintGaps&) = delete;

    void SetStatusLineVisible(bool) override {}
    void SetStatusLineText(const std::string&) override {}
    void SetStatusLineProgress(int) override {}
    void RepaintStatusLine() override {
        const uint64_t now = port.RegisterAccesses();
        longest = std::max(longest, now - last);
        last = now;
        ++repaints;
        if (onRepaint) {
            onRepaint(repaints);
        }
    }
    // Closes the last gap at the operation's end.
    uint64_t Longest() {
        longest = std::max(longest, port.RegisterAccesses() - last);
        return longest;
    }

    std::function<void(uint64_t)> onRepaint;
    uint64_t repaints = 0;

private:
    sim::SimulatedProgrammer& port;
    uint64_t last;
    uint64_t longest = 0;
};

using KeepAlive = SimulatedStationTest;

// Data in the first sixteenth (two driver chunks of pulses), erased after it.
std::vector<uint8_t> FrontImage(size_t bytes) {
    std::vector<uint8_t> image(bytes, 0xFF);
    const std::vector<uint8_t> front = RandomImage(bytes / 16, 31);
    std::copy(front.begin(), front.end(), image.begin());
    return image;
}

TEST_P(KeepAlive, NoStepOfTheLargestPartHoldsTheWindowForHalfASecond) {
    InsertAndIdentify("XC17V16");
    const std::vector<uint8_t> image = FrontImage(PartContents().size());
    LoadBuffer(image);
    {
        SCOPED_TRACE("blank check");
        RepaintGaps gaps(station.programmer);
        EXPECT_EQ(programmer.BlankCheck(), 1);
        EXPECT_LE(gaps.Longest(), kLongestHoldAccesses);
    }
    {
        SCOPED_TRACE("program and verify");
        RepaintGaps gaps(station.programmer);
        uint16_t progress = 0;
        EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0) << programmer.failureText;
        EXPECT_LE(gaps.Longest(), kLongestHoldAccesses);
    }
    {
        SCOPED_TRACE("read");
        RepaintGaps gaps(station.programmer);
        programmer.ReadPart();
        EXPECT_EQ(programmer.failureText, "");
        EXPECT_LE(gaps.Longest(), kLongestHoldAccesses);
    }
}

TEST_P(KeepAlive, AStopInsideAChunkEndsItAtTheNextWordWithTheWordsDone) {
    InsertAndIdentify("XC17V16");
    const std::vector<uint8_t> image = FrontImage(PartContents().size());
    LoadBuffer(image);
    RepaintGaps gaps(station.programmer);
    uint64_t pulsesAtStop = 0;
    gaps.onRepaint = [&](uint64_t repaints) {
        if (repaints == 8 && !programmer.stopRequested) {
            programmer.stopRequested = true;
            pulsesAtStop = station.programmer.PoweredPulseRequests();
        }
    };
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 1);
    ASSERT_GT(pulsesAtStop, 0u) << "the stop came before the first pulse";
    // The words before the stop are in the part, none after; the word under way was finished.
    const uint32_t wordBytes = programmer.currentDevice->wordSize / 8;
    const auto firstDifference = std::mismatch(PartContents().begin(), PartContents().end(), image.begin());
    const uint32_t wordsDone = static_cast<uint32_t>(firstDifference.first - PartContents().begin()) / wordBytes;
    EXPECT_TRUE(std::all_of(PartContents().begin() + wordsDone * wordBytes, PartContents().end(),
                            [](uint8_t b) { return b == 0xFF; }));
    const uint32_t words = static_cast<uint32_t>(image.size()) / wordBytes;
    // Inside the first of the port driver's 32 chunks.
    EXPECT_GT(wordsDone, 0u);
    EXPECT_LT(wordsDone, words / 32);
    EXPECT_EQ(programmer.failureText, std::string(kStoppedText) + ". " + std::to_string(wordsDone) + " of " +
                                          std::to_string(words) + " words were programmed.");
    EXPECT_LE(station.programmer.PoweredPulseRequests() - pulsesAtStop, 3u);
    EXPECT_EQ(station.programmer.PowerModeHistory().back(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothModes, KeepAlive, testing::Values(PortAccess::Direct, PortAccess::Driver),
                         PortAccessName);

// The station's clock, asking for a stop at its first reading at which `due` holds: the operator's
// stop comes at that moment of the operation.
class StopWhen final : public platform::Clock {
public:
    StopWhen(sim::SimulatedStation& station, Programmer& programmer, std::function<bool(uint64_t now)> due)
        : station(station), programmer(programmer), due(std::move(due)) {
        platform::SetProcessClock(this);
    }
    ~StopWhen() override { platform::SetProcessClock(&station.clock); }
    StopWhen(const StopWhen&) = delete;
    StopWhen& operator=(const StopWhen&) = delete;

    uint64_t NowMicroseconds() override {
        const uint64_t now = station.clock.NowMicroseconds();
        if (!programmer.stopRequested && due(now)) {
            programmer.stopRequested = true;
            stoppedAt = now;
        }
        return now;
    }
    void WaitUntilMicroseconds(uint64_t target) override { station.clock.WaitUntilMicroseconds(target); }

    uint64_t stoppedAt = UINT64_MAX;

private:
    sim::SimulatedStation& station;
    Programmer& programmer;
    std::function<bool(uint64_t)> due;
};

class StopInsideAPulseWait : public testing::TestWithParam<std::tuple<PortAccess, uint32_t>> {};

TEST_P(StopInsideAPulseWait, SwitchesTheSocketOffWithinAQuarterOfASecondWhateverThePortsSpeed) {
    const auto [mode, accessNanoseconds] = GetParam();
    sim::SimulatedStation station;
    Programmer programmer(PlatformVersionOf(mode), &station.programmer);
    station.programmer.InsertBlankPart(*programmer.FindByName("XC1765D"));
    ASSERT_TRUE(programmer.Identify(true));
    std::fill_n(programmer.buffer.get(), programmer.bufferLength, uint8_t{0x00});
    station.programmer.SetAccessNanoseconds(accessNanoseconds);
    station.programmer.SetFault(sim::ProgrammerFault::NoPulseAnswer);
    station.programmer.SetWriteLogEnabled(true);
    // While the station waits for the first pulse.
    const uint64_t requestsBefore = station.programmer.PoweredPulseRequests();
    StopWhen clock(station, programmer,
                   [&](uint64_t) { return station.programmer.PoweredPulseRequests() > requestsBefore; });

    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 1);

    ASSERT_NE(clock.stoppedAt, UINT64_MAX);
    const auto& writes = station.programmer.WriteLog();
    const auto socketOff = std::find_if(writes.begin(), writes.end(), [&](const auto& write) {
        return write.timeMicroseconds >= clock.stoppedAt && write.offset == 2 &&
               write.value == wire::pattern::kControlDisconnect;
    });
    ASSERT_NE(socketOff, writes.end());
    EXPECT_LE(socketOff->timeMicroseconds - clock.stoppedAt, 250'000u);
    const uint32_t words = programmer.currentDevice->sizeBits / programmer.currentDevice->wordSize;
    EXPECT_EQ(programmer.failureText,
              std::string(kStoppedText) + ". 0 of " + std::to_string(words) + " words were programmed.");
    EXPECT_EQ(station.programmer.PowerModeHistory().back(), 1);
}

INSTANTIATE_TEST_SUITE_P(PortSpeeds, StopInsideAPulseWait,
                         testing::Combine(testing::Values(PortAccess::Direct, PortAccess::Driver),
                                          testing::Values(300u, 1000u, 2500u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == PortAccess::Direct ? "Direct_" : "Driver_") +
                                    std::to_string(std::get<1>(info.param)) + "ns";
                         });

// The power waits (a socket's discharge of a second, a read level's settling) hold neither a stop
// nor the window: a stop 100 ms into the discharge between two power-ups of an identification
// ends it within a quarter of a second, the socket off, and it fails as stopped.
TEST_P(KeepAlive, AStopInsideADischargeEndsTheOperationWithinAQuarterOfASecond) {
    station.programmer.InsertBlankPart(*programmer.FindByName("XC1765D"));
    const size_t modesBefore = station.programmer.PowerModeHistory().size();
    uint64_t offSince = UINT64_MAX;
    StopWhen clock(station, programmer, [&](uint64_t now) {
        const std::vector<int>& modes = station.programmer.PowerModeHistory();
        if (offSince == UINT64_MAX && modes.size() > modesBefore && modes.back() == 1) {
            offSince = now;
        }
        return now >= offSince + 100'000;
    });

    EXPECT_FALSE(programmer.Identify(true));

    ASSERT_NE(clock.stoppedAt, UINT64_MAX);
    EXPECT_LE(station.clock.NowMicroseconds() - clock.stoppedAt, 250'000u);
    EXPECT_EQ(programmer.failureText, kStoppedText);
    EXPECT_EQ(station.programmer.PowerModeHistory().back(), 1);
}

}  // namespace
