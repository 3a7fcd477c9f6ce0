/*
 * Tests the word and device programming of Programmer in three setups: ProgramWordSequenceTest
 * replays scripted status reads on a RecordingPort and compares every register write of
 * ProgramWord, ProgramOnStation runs ProgramDevice against a simulated station in both Direct and
 * Driver port access, and ProgramOverDriverTest checks the chunk requests a ScriptedDriver
 * records. In each test a part type is chosen and the buffer is filled before ProgramDevice or
 * ProgramWord runs. The outcome is then judged by the written registers, the part's contents, the
 * failure text, the progress value and the status line.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "link/operator_notice.h"
#include "wire/pulse_handshake.h"
#include "programming_fixture.h"
#include "recording_port.h"
#include "virtual_time.h"

using namespace port_driver;
using Writes = std::vector<RecordingPort::Access>;

namespace {

// --- ProgramWord's register sequences, against a port that answers from a script.

class ProgramWordSequenceTest : public testing::Test {
protected:
    VirtualTime time;
    RecordingPort port;
    // Built on the direct port family with the recording port, so every register access
    // ProgramWord makes lands in port.log.
    Programmer programmer{platform::kDirectPortFamilyVersion, &port};

    // Sets the part type and sizes the buffer to the whole part in bytes, copies the given bytes
    // to the buffer's start as word 0, and empties the log so only the tested call's accesses are
    // compared.
    void UseType(const char* name, std::vector<uint8_t> firstWord) {
        programmer.currentDevice = programmer.FindByName(name);
        programmer.ResizeBuffer(programmer.currentDevice->sizeBits / 8);
        std::copy(firstWord.begin(), firstWord.end(), programmer.buffer.get());
        port.log.clear();
    }
    // A pulse as the programmer gives it: starts after one read, runs 32 µs (33 looks a
    // microsecond apart), ends.
    void ScriptPulse() {
        port.statusScript.push_back(0x80);
        port.statusScript.insert(port.statusScript.end(), 33, 0x00);
        // The 1024 trailing 0x80 reads are all consumed: the first test counts them among its
        // reads.
        port.statusScript.insert(port.statusScript.end(), 1024, 0x80);
    }
    // The part reads back these word bits (status bit 4).
    void ScriptReadBack(const std::vector<uint8_t>& word) {
        // Bits go out least significant first, so byte 0xFE yields one 0x80 read and then seven
        // 0x90 reads.
        for (uint8_t byte : word) {
            for (int bit = 0; bit < 8; ++bit) {
                port.statusScript.push_back((byte >> bit & 1) ? 0x90 : 0x80);
            }
        }
    }
    // Builds the data writes of shifting a word in, least significant bit first, two writes per
    // bit; a 1 bit gives 0xD8 then 0xD9, a 0 bit 0xDA then 0xDB, with s added to both.
    static void AppendShift(Writes& writes, const std::vector<uint8_t>& word, uint8_t s) {
        for (uint8_t byte : word) {
            for (int bit = 0; bit < 8; ++bit) {
                const bool one = (byte >> bit & 1) != 0;
                writes.push_back(D(one ? 0xD8 + s : 0xDA + s));
                writes.push_back(D(one ? 0xD9 + s : 0xDB + s));
            }
        }
    }
    // The expected writes around one pulse: 0x58 is the only value in it with bit 7 clear, then
    // one 0xC8 and 0xC9 pair per word bit for the read-back, then the control value written
    // afterwards.
    static void AppendPulseAndReadBack(Writes& writes, uint32_t wordSize, uint8_t controlAfter) {
        writes.insert(writes.end(), {D(0xD8), D(0x58), D(0xD8), D(0xC8)});
        for (uint32_t k = 0; k < wordSize; ++k) {
            writes.insert(writes.end(), {D(0xC8), D(0xC9)});
        }
        writes.push_back(C(controlAfter));
    }
    // Counts the status reads in the log, which must match the number of scripted reads consumed.
    size_t Reads() const {
        return std::count_if(port.log.begin(), port.log.end(), [](auto& a) { return a.kind == 'R'; });
    }
};

// Bits 0 and 31 of the word are 0, so it needs programming; the part reads the same word back and
// ProgramWord returns false, meaning no fault.
TEST_F(ProgramWordSequenceTest, ReadBackVariantShiftsPulsesAndReadsBack) {
    const std::vector<uint8_t> word{0xFE, 0xFF, 0xFF, 0x7F};
    UseType("XC17S05", word);   // 32-bit words, code 0xF8
    ScriptPulse();
    ScriptReadBack(word);
    WordProgramFault fault;
    EXPECT_FALSE(programmer.ProgramWord(0, 50, fault));

    // Control 2 is written first, and 0 after the read-back for this part code.
    Writes expected{C(2), D(0xD8)};
    AppendShift(expected, word, 0);
    AppendPulseAndReadBack(expected, 32, 0);
    expected.push_back(D(0xD9));
    EXPECT_EQ(port.Writes(), expected);
    // Every scripted read is consumed: 1 + 33 + 1024 for the pulse and 32 for the read-back bits.
    EXPECT_EQ(Reads(), 1 + 33 + 1024 + 32u);
}

// The first read-back shows every bit still erased, so a second pulse follows; the word is shifted
// in once only.
TEST_F(ProgramWordSequenceTest, RetryPulsesAgainWithoutShiftingTheWordIn) {
    const std::vector<uint8_t> word{0x00, 0x11, 0x22, 0x33};
    UseType("XC1765X or XC1765EL", word);   // code 0xFC keeps the control at 2
    ScriptPulse();
    ScriptReadBack({0xFF, 0xFF, 0xFF, 0xFF});
    ScriptPulse();
    ScriptReadBack(word);
    WordProgramFault fault;
    EXPECT_FALSE(programmer.ProgramWord(0, 50, fault));

    // For this part code the control written after each read-back stays 2.
    Writes expected{C(2), D(0xD8)};
    AppendShift(expected, word, 0);
    AppendPulseAndReadBack(expected, 32, 2);
    AppendPulseAndReadBack(expected, 32, 2);
    expected.push_back(D(0xD9));
    EXPECT_EQ(port.Writes(), expected);
}

// Each of the three read-backs has byte 1 as 0xF0 instead of 0x00, so the word stays wrong after
// the third pulse and ProgramWord returns true with the fault filled in.
TEST_F(ProgramWordSequenceTest, WordFailsAfterThreePulsesWithItsFirstWrongBit) {
    UseType("XC17S05", {0xFF, 0x00, 0xFF, 0xFF});
    for (int attempt = 0; attempt < 3; ++attempt) {
        ScriptPulse();
        ScriptReadBack({0xFF, 0xF0, 0xFF, 0xFF});   // bits 8 to 11 programmed, 12 to 15 not
    }
    WordProgramFault fault;
    EXPECT_TRUE(programmer.ProgramWord(0, 50, fault));
    EXPECT_EQ(fault.pulse, PulseAnswer::Complete);
    // Byte 1 covers word bits 8 to 15; its high nibble reads 1, so the first differing bit is 12
    // and four bits differ.
    EXPECT_EQ(fault.firstDifferingBit, 12u);
    EXPECT_EQ(fault.differingBits, 4u);
    const Writes writes = port.Writes();
    // Three 0x58 writes show three pulses, and the last write is still 0xD9.
    EXPECT_EQ(std::count(writes.begin(), writes.end(), D(0x58)), 3);
    EXPECT_EQ(writes.back(), D(0xD9));
}

// Control 5 is written first, and the sequence after the shift holds no read-back pairs and no
// second control write.
TEST_F(ProgramWordSequenceTest, SinglePulseVariantHasNoReadBack) {
    const std::vector<uint8_t> word{0x12, 0x34, 0x56, 0x78};
    UseType("XC1765D", word);   // code 0xFF
    // Only one scripted status; the second of the two reads counted below gets the port's idle
    // status.
    port.statusScript = {0x00};
    WordProgramFault fault;
    EXPECT_FALSE(programmer.ProgramWord(0, 50, fault));

    Writes expected{C(5), D(0xD8)};
    AppendShift(expected, word, 0);
    expected.insert(expected.end(), {D(0xD8), D(0x58), D(0xD8), D(0xD9)});
    EXPECT_EQ(port.Writes(), expected);
    EXPECT_EQ(Reads(), 2u);
}

// An empty first word leaves word 3 at whatever ResizeBuffer put there; ProgramWord still returns
// false and gives no pulse.
TEST_F(ProgramWordSequenceTest, ErasedWordGetsNoPulse) {
    UseType("XC1765X or XC1765EL", {});
    WordProgramFault fault;
    EXPECT_FALSE(programmer.ProgramWord(3, 50, fault));
    // For the extended part, one 0xC9 and then 32 clock pairs pass through without a 0x58 pulse
    // write.
    Writes expected{D(0xC9)};
    for (int k = 0; k < 32; ++k) {
        expected.insert(expected.end(), {D(0xC8), D(0xC9)});
    }
    expected.push_back(D(0xD9));
    EXPECT_EQ(port.Writes(), expected) << "an extended part has its output register clocked through";

    // UseType clears the log, so the plain part's writes are compared on their own: a single 0xD9
    // and no reads at all.
    UseType("XC17S05", {});
    EXPECT_FALSE(programmer.ProgramWord(3, 50, fault));
    EXPECT_EQ(port.Writes(), (Writes{D(0xD9)}));
    EXPECT_EQ(Reads(), 0u);
}

// With the idle status, the status read when the script is empty, fixed at one value, each pulse
// wait must give up after a bounded number of reads.
TEST_F(ProgramWordSequenceTest, PulseWaitsAreBounded) {
    UseType("XC17S05", {0x00});
    port.idleStatus = 0x80;   // the pulse never starts
    WordProgramFault fault;
    EXPECT_TRUE(programmer.ProgramWord(0, 50, fault));
    EXPECT_EQ(fault.pulse, PulseAnswer::NeverStarted);
    // Never started: exactly wire::kProgrammingPulse.reads reads, after which the pulse is still
    // released and the sequence ends with 0xD9.
    EXPECT_EQ(Reads(), wire::kProgrammingPulse.reads);
    const Writes writes = port.Writes();
    EXPECT_EQ(Writes(writes.end() - 3, writes.end()), (Writes{D(0x58), D(0xD8), D(0xD9)}));

    UseType("XC1765D", {0x00});
    port.idleStatus = 0x00;   // the pulse never ends
    EXPECT_TRUE(programmer.ProgramWord(0, 50, fault));
    EXPECT_EQ(fault.pulse, PulseAnswer::NeverEnded);
    // Never ended: one read more than that bound.
    EXPECT_EQ(Reads(), 1 + wire::kProgrammingPulse.reads);
}

// --- ProgramDevice against the simulated programmer, directly and through the port driver.

using ProgramOnStation = SimulatedStationTest;

// Runs the full program and verify for each listed part and checks the part holds the image,
// progress is 100, the text is empty and power is off afterwards.
TEST_P(ProgramOnStation, RandomImagesProgramAndVerify) {
    // Each word size, parts with and without read-back, serial and extended parts.
    for (const char* name : {"XC1765D", "XC1765L", "XC17S05", "XC17128D", "XC17S10",
                             "XC1765X or XC1765EL", "XC17128X or XC17128EL"}) {
        SCOPED_TRACE(name);
        sim::SimulatedProm& part = InsertAndIdentify(name);
        const std::vector<uint8_t> image = RandomImage(part.contents.size(), 11);
        LoadBuffer(image);
        uint16_t progress = 0;
        // ProgramDevice returns 0 on success; failureText is printed when it does not.
        EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0) << programmer.failureText;
        EXPECT_EQ(progress, 100);
        EXPECT_EQ(programmer.failureText, "");
        EXPECT_TRUE(PartContents() == image);
        EXPECT_EQ(programmer.powerMode, POWER_OFF);
    }
}

TEST_P(ProgramOnStation, LargestPartProgramsAndVerifies) {
    sim::SimulatedProm& part = InsertAndIdentify("XC17V16");
    const std::vector<uint8_t> image = RandomImage(part.contents.size(), 12);
    LoadBuffer(image);
    StatusRecorder statusLine;
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0) << programmer.failureText;
    EXPECT_EQ(progress, 100);
    EXPECT_TRUE(PartContents() == image);
    // At least three texts are needed before texts[1] and texts[2] can be read.
    ASSERT_GE(statusLine.texts.size(), 3u);
    EXPECT_EQ(statusLine.texts[1], "Power On - Programming");   // after the line was shown and emptied
    EXPECT_EQ(statusLine.texts[2], "Programming");
    EXPECT_TRUE(statusLine.Shows("Power Off - Programming"));
    EXPECT_TRUE(statusLine.Shows("Part Verify"));
    // Word by word the line moves every 100 words, by driver once per chunk.
    EXPECT_EQ(statusLine.Count("Programming: 100% complete"), Direct() ? 0u : 1u);
    EXPECT_TRUE(statusLine.Shows("Programming: 99% complete") || !Direct());
}

// Each weak word is listed with the number of pulses it takes to program.
TEST_P(ProgramOnStation, WeakWordsTakeMorePulses) {
    sim::SimulatedProm& part = InsertAndIdentify("XC17S05");
    part.weakWords = {{3, 2}, {7, 3}};
    // The changed part is inserted again as a copy so the station uses the weak words.
    station.programmer.InsertPart(sim::SimulatedProm(part));
    const std::vector<uint8_t> image(part.contents.size(), 0x5A);
    LoadBuffer(image);
    const uint64_t pulsesBefore = station.programmer.PulsesGiven();
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0) << programmer.failureText;
    EXPECT_TRUE(PartContents() == image);
    // Every byte is 0x5A, so each of the 2048 words gets a pulse; word 3 needs 1 extra and word 7
    // needs 2 extra, giving 2048 + 1 + 2.
    EXPECT_EQ(station.programmer.PulsesGiven() - pulsesBefore, 2048u + 1 + 2);
}

TEST_P(ProgramOnStation, DeadBitFailsItsWordAndNothingAfterIt) {
    sim::SimulatedProm& part = InsertAndIdentify("XC17S05");
    // The dead bit is bit 3 of word 0x1A, counting 32 bits per word.
    part.deadBits = {0x1A * 32 + 3};
    station.programmer.InsertPart(sim::SimulatedProm(part));
    std::vector<uint8_t> image = RandomImage(part.contents.size(), 13);
    // Clearing bit 3 of the word's first byte makes the image ask for that bit to be programmed.
    image[0x1A * 4] &= 0xF7;   // the dead bit is to be programmed
    LoadBuffer(image);
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 1);
    // In direct mode the text holds the word 1a in hex, then bit 3, then 1 differing bit.
    EXPECT_EQ(programmer.failureText, Direct() ? "Write Word Failed; 1a\n3, 1" : "Device Failed To Program");
    const std::vector<uint8_t>& contents = PartContents();
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 0x1A * 4, contents.begin()));
    // Words before 0x1A hold the image and all words from 0x1B on stay erased, so programming
    // stopped at the failed word.
    EXPECT_TRUE(std::all_of(contents.begin() + 0x1B * 4, contents.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(programmer.powerMode, POWER_OFF);
    EXPECT_EQ(station.programmer.PowerModeHistory().back(), 1);
}

TEST_P(ProgramOnStation, DeadBitWithoutReadBackShowsInTheVerify) {
    sim::SimulatedProm& part = InsertAndIdentify("XC1765D");
    // Bit 805 lies in byte 100, which is 0x64.
    part.deadBits = {100 * 8 + 5};
    station.programmer.InsertPart(sim::SimulatedProm(part));
    LoadBuffer(std::vector<uint8_t>(part.contents.size(), 0x00));
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 1);
    EXPECT_EQ(progress, 100) << "the array stage itself saw nothing wrong";
    // The driver text gives that byte as 64, in hex.
    EXPECT_EQ(programmer.failureText, Direct() ? "Failed Margin Verify at bit location 805 "
                                               : "Failed Margin Verify in the data word beginning at byte location 64 ");
}

TEST_P(ProgramOnStation, RangeProgramsOnlyItsWords) {
    InsertAndIdentify("XC17S05");   // 2048 words of 4 bytes
    std::vector<uint8_t> image(8192, 0xFF);
    const std::vector<uint8_t> words = RandomImage(11 * 4, 14);
    // Words 10 to 20 are 11 words of 4 bytes starting at byte 40; every other byte stays 0xFF,
    // like a blank part.
    std::copy(words.begin(), words.end(), image.begin() + 10 * 4);
    LoadBuffer(image);
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY | PROGRAM_RANGE, 10, 20), 0)
        << programmer.failureText;
    EXPECT_EQ(progress, 100);
    EXPECT_TRUE(PartContents() == image);

    // One word: no division by an empty span.
    InsertAndIdentify("XC17S05");
    LoadBuffer(image);
    // Only word 12, bytes 48 to 51, is written, while byte 40 (word 10) and byte 52 (word 13) stay
    // erased, although the image holds data there; ProgramDevice reports 1.
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY | PROGRAM_RANGE, 12, 12), 1);
    EXPECT_EQ(progress, 100);
    EXPECT_TRUE(std::equal(PartContents().begin() + 48, PartContents().begin() + 52, image.begin() + 48));
    EXPECT_EQ(PartContents()[40], 0xFF);
    EXPECT_EQ(PartContents()[52], 0xFF);
}

TEST_P(ProgramOnStation, RangeMustLieBelowTheLastWord) {
    InsertAndIdentify("XC17S05");
    LoadBuffer(RandomImage(8192, 15));
    // The pairs are a start at word 2047, an end at word 2047, and a start after the end; each is
    // refused.
    for (auto [start, end] : {std::pair{2047u, 10u}, {10u, 2047u}, {20u, 10u}}) {
        programmer.failureText.clear();
        uint16_t progress = 0;
        EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY | PROGRAM_RANGE, start, end), 1);
        EXPECT_EQ(programmer.failureText, "Start Address Out of Range");
        EXPECT_EQ(progress, 0);
        EXPECT_EQ(programmer.powerMode, POWER_OFF);
    }
    // No pulse is given for any of the refused ranges.
    EXPECT_EQ(station.programmer.PulsesGiven(), 0u);
}

TEST_P(ProgramOnStation, PulseThatNeverEndsFailsInBoundedTime) {
    InsertAndIdentify("XC17S05");
    LoadBuffer(RandomImage(8192, 16));
    station.programmer.SetFault(sim::ProgrammerFault::EndlessPulse);
    const auto start = std::chrono::steady_clock::now();
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 1);
    // The wall clock bounds the run, so a wait that never gave up would fail here instead of
    // hanging.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The micro controller, still busy with that pulse, fails its presence check after the word.
    EXPECT_EQ(programmer.failureText, "Programmer micro controller error, pulse not found.");
    EXPECT_EQ(progress, 0);
    EXPECT_EQ(programmer.powerMode, POWER_OFF);
    EXPECT_EQ(station.programmer.PowerModeHistory().back(), 1);
}

// A pulse the station never answers ends the same way as one that never ends, with the presence
// check's text.
TEST_P(ProgramOnStation, PulseThatNeverStartsFailsTheWord) {
    InsertAndIdentify("XC1765D");
    LoadBuffer(RandomImage(8192, 17));
    station.programmer.SetFault(sim::ProgrammerFault::NoPulseAnswer);
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 1);
    EXPECT_EQ(programmer.failureText, "Programmer micro controller error, pulse not found.");
    EXPECT_EQ(station.programmer.PowerModeHistory().back(), 1);
}

// A word or a compare that fails is told by what failed: the programmer (its presence check) or
// a part no longer in the socket, and the part's own failure only when both still answer.
TEST_P(ProgramOnStation, AFailedWordOrCompareNamesTheProgrammerOrThePartThatFailed) {
    // One failure setup with its expected direct and driver texts; type defaults to XC17S05.
    struct Case {
        const char* name;
        std::function<void(sim::SimulatedProm&)> fault;
        std::string direct;
        std::string driver;
        const char* type = "XC17S05";
    };
    const std::string noProgrammer =
        "Programmer not present. If programmer is connected, check battery and cable (if used)";
    const std::vector<Case> cases = {
        {"part pulled among the words",
         [this](sim::SimulatedProm&) { station.programmer.RemovePartAfter(200'000); },
         "No XC17S05 answers in the socket any more: the PROM was taken out or replaced during the programming",
         "No XC17S05 answers in the socket any more: the PROM was taken out or replaced during the programming"},
        // Without a read-back the pulses go on into the empty socket; the last pass finds it.
        {"part pulled among the words of a part without read-back",
         [this](sim::SimulatedProm&) { station.programmer.RemovePartAfter(200'000); },
         "No XC1765D answers in the socket any more: the PROM was taken out or replaced during the programming",
         "No XC1765D answers in the socket any more: the PROM was taken out or replaced during the programming",
         "XC1765D"},
        {"flat battery: the margin verify finds the weak cells",
         [this](sim::SimulatedProm&) { station.programmer.SetFault(sim::ProgrammerFault::FlatBattery); },
         noProgrammer, noProgrammer},
        {"a cell that never programs", [](sim::SimulatedProm& part) { part.deadBits = {5}; },
         "Write Word Failed; 0\n5, 1", "Device Failed To Program"},
    };
    // Each case starts from a station without fault and a freshly identified part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station.programmer.SetFault(sim::ProgrammerFault::None);
        sim::SimulatedProm& part = InsertAndIdentify(c.type);
        c.fault(part);
        std::vector<uint8_t> image = RandomImage(8192, 18);
        // Word 0 then has bits to program, among them bit 5, which the dead-bit case needs.
        image[0] = 0x00;
        LoadBuffer(image);
        uint16_t progress = 0;
        EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 1);
        EXPECT_EQ(programmer.failureText, Direct() ? c.direct : c.driver);
        EXPECT_EQ(station.programmer.PowerModeHistory().back(), 1);
    }
}

// Loops over three hold places, two parts and six hold lengths from 30 µs to 50 ms; each run must
// still program and verify the image with an empty failure text.
TEST_P(ProgramOnStation, AProcessHeldAtAPulseRequestOrReleaseProgramsTheWordAsIfNot) {
    // Held past the whole pulse, the station finds it over, or never sees it start; either way
    // the cell, not the missed pulse, decides. Inside the request's write the hold comes after
    // the request took effect, before the station can take the time.
    struct Place {
        sim::PulseWrite write;
        sim::HoldPlace place;
        const char* name;
    };
    for (const Place& at : {Place{sim::PulseWrite::Request, sim::HoldPlace::BetweenAccesses, "right after the request"},
                            Place{sim::PulseWrite::Request, sim::HoldPlace::InsideAccess, "inside the request's write"},
                            Place{sim::PulseWrite::Release, sim::HoldPlace::InsideAccess, "inside the release's write"}}) {
        for (const char* name : {"XC17S05", "XC1765D"}) {
            for (const uint64_t heldMicroseconds : {30u, 100u, 300u, 1'000u, 5'000u, 50'000u}) {
                SCOPED_TRACE(std::string(name) + " held " + std::to_string(heldMicroseconds) + " µs " + at.name);
                InsertAndIdentify(name);
                const std::vector<uint8_t> image = RandomImage(PartContents().size(), 21);
                LoadBuffer(image);
                const uint64_t heldBefore = station.programmer.HeldMicroseconds();
                station.programmer.HoldProcessAtPulse(10, at.write, heldMicroseconds, at.place);
                uint16_t progress = 0;
                EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0) << programmer.failureText;
                EXPECT_EQ(programmer.failureText, "");
                EXPECT_TRUE(PartContents() == image);
                // The held time grows by exactly the requested amount, which shows the hold took
                // place during the run.
                EXPECT_EQ(station.programmer.HeldMicroseconds() - heldBefore, heldMicroseconds);
            }
        }
    }
}

TEST_P(ProgramOnStation, StallsFromAnyPointProgramAsIfNone) {
    // Holds land anywhere in the handshake: before a request, between it and the pulse, in the
    // pulse, at its release.
    for (const char* name : {"XC1765D", "XC17S05"}) {
        // The starting access goes 100, 237, 511, 1059 and so on, each time doubled plus 37, up to
        // 1122267: 14 points per part.
        for (uint64_t from = 100; from < 2'000'000; from = from * 2 + 37) {
            SCOPED_TRACE(std::string(name) + " stalls from access " + std::to_string(from));
            InsertAndIdentify(name);
            const std::vector<uint8_t> image = RandomImage(PartContents().size(), 22);
            LoadBuffer(image);
            station.programmer.StallFrom(from, from);
            uint16_t progress = 0;
            EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0) << programmer.failureText;
            EXPECT_TRUE(PartContents() == image);
            // Called after each run, before the next starting point is set.
            station.programmer.HoldProcessAfter(UINT64_MAX, 0);
        }
    }
}

// The buffer keeps the smaller part's image; a blank XC17128D then takes the socket and is
// identified in its place.
TEST_P(ProgramOnStation, PartLargerThanTheBufferIsLeftErasedBeyondIt) {
    InsertAndIdentify("XC1765D");
    const std::vector<uint8_t> image = RandomImage(8192, 18);
    LoadBuffer(image);
    station.programmer.InsertBlankPart(*programmer.FindByName("XC17128D"));
    ASSERT_TRUE(programmer.Identify(false));
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0) << programmer.failureText;
    // The image's bytes are programmed into the start of the part and the part stays 0xFF beyond
    // them.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), PartContents().begin()));
    EXPECT_TRUE(std::all_of(PartContents().begin() + 8192, PartContents().end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_P(ProgramOnStation, NothingHappensWithoutPartTypeOrBuffer) {
    InsertAndIdentify("XC1765D");
    const uint64_t accesses = station.programmer.RegisterAccesses();
    // Progress starts at 55, so the check below shows ProgramDevice sets it to 0 even when it does
    // nothing.
    uint16_t progress = 55;
    programmer.buffer.reset();
    programmer.bufferLength = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0);
    EXPECT_EQ(progress, 0);
    programmer.currentDevice = nullptr;
    programmer.ResizeBuffer(8192);
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0);
    // Neither call, the one without a buffer or the one without a part type, touches the station's
    // registers.
    EXPECT_EQ(station.programmer.RegisterAccesses(), accesses);
}

// Every ProgramOnStation test runs once per port access mode, named by PortAccessName.
INSTANTIATE_TEST_SUITE_P(BothModes, ProgramOnStation,
                         testing::Values(PortAccess::Direct, PortAccess::Driver), PortAccessName);

// --- The chunk requests, seen by a driver that records them.

class ProgramOverDriverTest : public testing::Test {
protected:
    VirtualTime time;
    ScriptedDriver driver;
    // Built on the driver family, so ProgramDevice sends chunk requests to the scripted driver.
    Programmer programmer{platform::kDriverFamilyVersion};

    // The buffer's image, which the part then holds.
    void UseType(const char* name) {
        programmer.currentDevice = programmer.FindByName(name);
        programmer.ResizeBuffer(programmer.currentDevice->sizeBits / 8);
        // The driver's array gets the same random image as the buffer, so the verify that follows
        // compares equal data.
        driver.array = RandomImage(programmer.bufferLength, 19);
        std::copy(driver.array.begin(), driver.array.end(), programmer.buffer.get());
    }
};

// The part holds 2268 bytes, which is 567 words of 4 bytes.
TEST_F(ProgramOverDriverTest, SmallestPartGoesInThirtyFourChunks) {
    UseType("XC1718L");
    StatusRecorder statusLine;
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0) << programmer.failureText;
    EXPECT_EQ(progress, 100);
    const auto chunks = driver.Requests(kProgramChunk);
    ASSERT_EQ(chunks.size(), 34u);
    uint32_t offset = 0;
    for (const auto& chunk : chunks) {
        // Every chunk's in size is the whole image plus 12 header bytes, whichever slice it
        // carries.
        EXPECT_EQ(chunk.inSize, 2268u + 12);
        EXPECT_EQ(chunk.outSize, 4194304u);
        EXPECT_EQ(Get16(&chunk.header[4]), 33);   // read supply
        EXPECT_EQ(Get16(&chunk.header[6]), 3);
        EXPECT_EQ(chunk.header[8], 0);            // programmed at 5 V
        EXPECT_EQ(chunk.header[10], 32);          // word size
        EXPECT_EQ(chunk.header[11], 0xCE);        // device code
        EXPECT_TRUE(std::equal(chunk.data.begin(), chunk.data.end(), programmer.buffer.get() + offset));
        offset += static_cast<uint32_t>(chunk.data.size());
    }
    // The chunk argument is a word count: 33 chunks of 17 words make 561, and a last chunk of 6
    // makes 567.
    EXPECT_EQ(chunks[0].Argument(), 17u);
    EXPECT_EQ(chunks[33].Argument(), 6u);
    // The chunk data, laid end to end, covers the buffer exactly once.
    EXPECT_EQ(offset, 2268u);
    EXPECT_EQ(statusLine.Count("Programming: 100% complete"), 1u);
    EXPECT_EQ(driver.Requests(kVerifyChunk).size(), 34u) << "the verify follows";
}

TEST_F(ProgramOverDriverTest, LargestPartGoesInThirtyTwoChunks) {
    UseType("XC17V16");
    driver.identifierCode = 0x7C;   // asked again after the verify
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0);
    const auto chunks = driver.Requests(kProgramChunk);
    ASSERT_EQ(chunks.size(), 32u);
    for (const auto& chunk : chunks) {
        // 4096 words of 16 bytes make each 65536-byte chunk, and 32 of them make the 2097152 bytes
        // in the in size.
        EXPECT_EQ(chunk.Argument(), 4096u);
        EXPECT_EQ(chunk.data.size(), 65536u);
        EXPECT_EQ(chunk.inSize, 2097152u + 12);
        EXPECT_EQ(chunk.header[8], 4);
        EXPECT_EQ(chunk.header[10], 128);
        EXPECT_EQ(chunk.header[11], 0x7C);
    }
}

// The driver does not answer the first chunk request, so no further chunk is sent.
TEST_F(ProgramOverDriverTest, FailedRequestEndsTheChunks) {
    UseType("XC1765D");
    driver.identifierCode = 0xFF;   // the part answers the look after the failure
    driver.answerChunks = false;
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 1);
    EXPECT_EQ(progress, 0);
    // Only that one chunk request is made, and progress stays 0.
    EXPECT_EQ(driver.Requests(kProgramChunk).size(), 1u);
    EXPECT_EQ(programmer.failureText, "Margin Verify got no answer from the port driver at byte location 0 ");
}

TEST(ProgramWithoutDriverTest, NothingIsSentAndProgressStaysZero) {
    VirtualTime time;
    // The hook silences warnings raised while the programmer is built; an empty hook is set
    // straight after.
    SetWarningHook([](const std::string&, const std::string&) {});
    Programmer programmer(platform::kDriverFamilyVersion);
    SetWarningHook({});
    programmer.currentDevice = programmer.FindByName("XC1765D");
    programmer.ResizeBuffer(8192);
    uint16_t progress = 0;
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0);
    EXPECT_EQ(progress, 0);
}

}  // namespace
