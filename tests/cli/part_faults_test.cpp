// What the part commands say when the programmer or the part does not answer.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "platform/platform_value.h"
#include "promtool_harness.h"
#include "station/simulated_station.h"

namespace {

// Fixture that drives the command functions straight against a simulated station, with no process
// in between; each test gets a fresh station, so faults and inserted parts never carry over.
class PartFaultTest : public ::testing::Test {
protected:
    // Puts an erased XC1765D in the socket; the default maker code 0xC9 is the one the identify
    // and read paths accept, and AnEmptySocketOrAPartOfAnotherMakerIsNoDevice passes 0x9C to be
    // refused.
    void InsertPart(uint8_t manufacturerCode = 0xC9) {
        sim::SimulatedProm part;
        part.type = *programmer.FindByName("XC1765D");
        // sizeBits is in bits, so dividing by 8 gives one 0xFF byte per array byte, which reads as
        // blank.
        part.contents.assign(part.type.sizeBits / 8, 0xFF);
        part.manufacturerCode = manufacturerCode;
        station.programmer.InsertPart(part);
    }

    sim::SimulatedStation station;
    // Members are built in declaration order, so station exists before programmer takes the
    // address of its simulated programmer.
    Programmer programmer{platform::kDirectPortFamilyVersion, &station.programmer};
    std::ostringstream out;
    std::ostringstream err;
    // Both commands in a test write into the same two streams, so the expected text is the
    // messages joined in run order.
    cli::Console console{out, err};
};

TEST_F(PartFaultTest, TheTwoPresenceCheckFailuresAreReportedInTheStationsWords) {
    InsertPart();
    // The fault is changed between the two commands, so each command meets only its own
    // presence-check failure.
    station.programmer.SetFault(sim::ProgrammerFault::Absent);
    EXPECT_EQ(cli::RunIdentify(programmer, console), 1);
    station.programmer.SetFault(sim::ProgrammerFault::NoPulseAnswer);
    EXPECT_EQ(cli::RunBlank(programmer, console), 1);
    EXPECT_EQ(err.str(),
              "error: Programmer not present. If programmer is connected, check battery and cable (if used)\n"
              "error: Programmer micro controller error, pulse not found.\n");
    // A failed presence check prints nothing to standard output.
    EXPECT_EQ(out.str(), "");
}

TEST_F(PartFaultTest, AStopWhileThePresenceCheckWaitsForItsPulseIsAStopNotAMissingPulse) {
    InsertPart();
    station.programmer.SetFault(sim::ProgrammerFault::NoPulseAnswer);
    // The flag is already set when the command starts, so the stop is seen inside the check's wait
    // and reported in place of the missing pulse.
    programmer.stopRequested = true;   // a Ctrl-C during the check's loop-back
    EXPECT_EQ(cli::RunBlank(programmer, console), 1);
    EXPECT_EQ(err.str(), "error: Stopped by the operator\n");
    // A last power mode of 1 is what the stop-signal tests also check after a stop.
    EXPECT_EQ(station.programmer.PowerModeHistory().back(), 1);
}

TEST_F(PartFaultTest, AnEmptySocketOrAPartOfAnotherMakerIsNoDevice) {
    // No part has been inserted yet, so this identify meets an empty socket.
    EXPECT_EQ(cli::RunIdentify(programmer, console), 1);
    InsertPart(0x9C);
    EXPECT_EQ(cli::RunRead(programmer, "never-written.bin", console), 1);
    EXPECT_EQ(err.str(), "error: No Device found\nerror: No Device found\n");
    EXPECT_EQ(out.str(), "");
    // A read that finds no device does not create its output file.
    EXPECT_FALSE(std::filesystem::exists("never-written.bin"));
}

TEST(RealHardwareTest, WithoutParallelPortSupportTheDriverSaysWhyAndNothingElseIsPrinted) {
    // The test runs promtool without --sim, so it only runs where the kernel exposes no parallel
    // ports and the driver must refuse.
    if (std::filesystem::exists("/proc/sys/dev/parport")) {
        GTEST_SKIP() << "this machine has parallel ports: the test would drive one";
    }
    for (const auto& [port, named] : {std::pair{"0x278", "the parallel port at 0x278"},
                                      std::pair{"usb", "the USB parallel bridge"},
                                      std::pair{"usb2", "the USB parallel bridge 2"}}) {
        ::testing::internal::CaptureStdout();
        const PromtoolRun run = Promtool({"--port", port, "identify"});
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(run.status, 1);
        // rfind with position 0 can only match at the start, so this checks that the error begins
        // with the prefix; the driver's reason that follows may vary.
        EXPECT_EQ(run.err.rfind(std::string("error: the port driver cannot use ") + named + ": ", 0), 0u) << run.err;
        // The driver's reason is the whole of standard error, one line and nothing after it.
        EXPECT_EQ(Lines(run.err).size(), 1u);
    }
}

}  // namespace

namespace {

// Rehearsals: every injected fault, from the start, ends every part command in a failure that
// says why, and leaves the chip file's PROM as it was.
struct FaultCase {
    const char* fault;
    const char* message;
};

class InjectedFaultTest : public PromtoolTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFaultTest, EveryPartCommandFailsAndTheChipIsUntouched) {
    const FaultCase& c = GetParam();
    const std::string chip = PathOf("chip.prom");
    const std::string image = WriteFile("image.bin", RandomImage(8192, 51));
    // The chip file is made and blanked by a run with no fault, so the snapshot below is a known
    // blank part.
    ASSERT_EQ(Promtool({"--sim", "XC1765D:" + chip, "blank"}).status, 0);
    const std::string blankChip = ReadFile(chip);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"identify"}, {"blank"}, {"read", PathOf("out.bin")}, {"verify", image},
          {"program", image, "--reset", "low"}}) {
        // The same chip file is reused for every command, so a write by any one of them would show
        // in the final comparison.
        std::vector<std::string> args{"--sim", "XC1765D:" + chip, "--fault", c.fault};
        args.insert(args.end(), command.begin(), command.end());
        const PromtoolRun run = Promtool(args);
        EXPECT_EQ(run.status, 1) << c.fault << " " << command[0];
        EXPECT_EQ(run.err, std::string("error: ") + c.message + "\n") << command[0];
        EXPECT_EQ(run.out, "");
    }
    // No command, including program, changed the PROM in the chip file.
    EXPECT_EQ(ReadFile(chip), blankChip);
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.bin")));
}

INSTANTIATE_TEST_SUITE_P(
    Promtool, InjectedFaultTest,
    testing::Values(
        FaultCase{"absent", "Programmer not present. If programmer is connected, check battery and cable (if used)"},
        FaultCase{"flat-battery",
                  "Programmer not present. If programmer is connected, check battery and cable (if used)"},
        FaultCase{"no-pulse", "Programmer micro controller error, pulse not found."},
        FaultCase{"endless-pulse", "Programmer micro controller error, pulse not found."},
        FaultCase{"pulled", "No Device found"},
        FaultCase{"port-lost", "Lost access to the parallel port at 0x378: Input/output error"},
        FaultCase{"vanished", "The parallel port at 0x378 reads status 0x00, which no working programmer gives: the "
                              "port card was taken out, or the programmer stopped answering"}),
    [](const testing::TestParamInfo<FaultCase>& info) {
        std::string name = info.param.fault;
        // Parameter names may hold only letters, digits and underscores, so hyphens are dropped:
        // "flat-battery" becomes "flatbattery".
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

TEST_F(PromtoolTest, AFaultMidProgramIsAFailureAndAConflictingPartIsNeverPulsed) {
    const std::string chip = PathOf("chip.prom");
    const std::vector<uint8_t> first = RandomImage(8192, 52);
    const std::string image = WriteFile("image.bin", first);
    // The cable comes loose well inside the programming pass.
    PromtoolRun run = Promtool({"--sim", "XC1765E:" + chip, "--fault", "absent@1500000", "program", image});
    EXPECT_EQ(run.status, 1);
    // The programming pass reports the fault as a failed programming rather than as the
    // presence-check message.
    EXPECT_EQ(run.err.rfind("error: Device did not program correctly: ", 0), 0u) << run.err;

    // Another image over what the first left: refused before any pulse.
    std::vector<uint8_t> second = first;
    // Raising two bytes to 0xFF over the first image asks for bits the first image cleared, which
    // the expected message counts as two conflicting bytes starting at 0x1A2.
    second[0x1A2] = 0xFF;
    second[0x1A3] = 0xFF;
    const std::string other = WriteFile("other.bin", second);
    // Programming the same image again over what the faulted run left succeeds, so the chip file
    // ends up holding the full first image.
    ASSERT_EQ(Promtool({"--sim", "XC1765E:" + chip, "program", image}).status, 0);
    const std::string programmed = ReadFile(chip);
    run = Promtool({"--sim", "XC1765E:" + chip, "program", other});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "error: The PROM already holds data that this buffer cannot overwrite: first conflict at byte 0x1A2, "
              "2 bytes conflict. Nothing was programmed.\n");
    // The refused program left the chip file exactly as it was.
    EXPECT_EQ(ReadFile(chip), programmed);
}

// A part taken out, or a port card that goes, once the data left to compare is erased: a missing
// part reads as all ones and a card gone as all zeros, so only the last look at the part tells.
TEST(PartGoneTest, AVerifyWhosePartGoesBeforeItsEndIsNoSuccess) {
    // Only the first 1024 of 8192 bytes carry data; the remaining seven eighths are 0xFF, which is
    // what a missing part also reads as.
    std::vector<uint8_t> image(8192, 0xFF);
    const std::vector<uint8_t> data = RandomImage(1024, 53);
    std::copy(data.begin(), data.end(), image.begin());
    const std::string file = (std::filesystem::temp_directory_path() / "part-gone-head.bin").string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 8192);
    for (const uint32_t platform : {platform::kDirectPortFamilyVersion, platform::kDriverFamilyVersion}) {
        // Declared per platform, so each platform's clean run sets its own access count.
        uint64_t cleanAccesses = 0;
        for (const sim::ProgrammerFault fault : {sim::ProgrammerFault::None, sim::ProgrammerFault::Absent,
                                                 sim::ProgrammerFault::PortLost, sim::ProgrammerFault::Vanished}) {
            for (const bool pulled : {false, true}) {
                // Pulling the part is tried only with no other fault, giving five cases per
                // platform: clean, pulled, absent, port lost and vanished.
                if (pulled && fault != sim::ProgrammerFault::None) {
                    continue;
                }
                SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + (pulled ? " pulled" : ""));
                sim::SimulatedStation station;
                Programmer programmer(platform, &station.programmer);
                sim::SimulatedProm part;
                part.type = *programmer.FindByName("XC17S05");
                part.contents = image;
                station.programmer.InsertPart(part);
                std::ostringstream out;
                std::ostringstream err;
                const cli::Console console{out, err};
                const uint64_t start = station.programmer.RegisterAccesses();
                // The first pass of each platform only measures how many register accesses a
                // complete, successful verify takes.
                if (cleanAccesses == 0) {
                    EXPECT_EQ(cli::RunVerify(programmer, file, console), 0) << err.str();
                    cleanAccesses = station.programmer.RegisterAccesses() - start;
                    continue;
                }
                // In the compare's erased last seven eighths.
                const uint64_t at = cleanAccesses - cleanAccesses / 200;
                if (pulled) {
                    station.programmer.RemovePartAfter(at);
                } else {
                    station.programmer.SetFaultAfter(fault, at);
                }
                EXPECT_EQ(cli::RunVerify(programmer, file, console), 1);
                EXPECT_EQ(out.str(), "");
                // Only the starting prefix is checked; the reason that follows depends on the
                // fault.
                EXPECT_EQ(err.str().rfind("error: Device and Buffer compare FAILED!!: ", 0), 0u) << err.str();
            }
        }
    }
    std::filesystem::remove(file);
}

TEST_F(PromtoolTest, FaultNeedsTheSimulatorAndANameItKnows) {
    // Status 2 marks a usage error: a fault without --sim, an unknown fault name, a non-number
    // after @, a part type given to pulled, an unknown type, and a trailing colon after the type.
    EXPECT_EQ(Promtool({"--fault", "absent", "identify"}).status, 2);
    EXPECT_EQ(Promtool({"--sim", "XC1765D", "--fault", "smoke", "identify"}).status, 2);
    EXPECT_EQ(Promtool({"--sim", "XC1765D", "--fault", "pulled@x", "identify"}).status, 2);
    EXPECT_EQ(Promtool({"--sim", "XC1765D", "--fault", "pulled@5:XC1765D", "identify"}).status, 2);
    EXPECT_EQ(Promtool({"--sim", "XC1765D", "--fault", "swapped@5:XC9999", "identify"}).status, 2);
    EXPECT_EQ(Promtool({"--sim", "XC1765D", "--fault", "swapped@5:XC1765D:", "identify"}).status, 2);
}

// A swap at the first access: the command works on the part put in, and the chip file keeps it.
TEST_F(PromtoolTest, APartSwappedInIsTheOneTheCommandSeesAndTheChipFileKeeps) {
    const std::string chip = PathOf("chip.prom");
    const std::vector<uint8_t> image = RandomImage(8192, 54);
    const std::string file = WriteFile("image.bin", image);
    // --reset low is used here as in the rehearsals; the header below nevertheless shows reset=0,
    // so the kept chip file's option bits are unprogrammed.
    ASSERT_EQ(Promtool({"--sim", "XC1765D:" + chip, "program", file, "--reset", "low"}).status, 0);
    const std::string kept = WriteFile("kept.prom", ReadFile(chip));
    // Expected start of a chip file: a format line and key=value settings, ended by an empty line,
    // then the raw array bytes.
    const std::string header = "PROM-SIM CHIP 1\ntype=XC1765D\nreset=0\nexpress=0\nbusy=0\n\n";

    // Blank, of the same type.
    PromtoolRun run = Promtool({"--sim", "XC1765D:" + chip, "--fault", "swapped@0", "verify", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("error: Device and Buffer compare FAILED!!: Failed Margin Verify", 0), 0u) << run.err;
    // The chip file is written back with the swapped-in blank, not the part that was programmed.
    EXPECT_EQ(ReadFile(chip), header + std::string(8192, '\xFF'));

    // Holding an image file, or the array of a chip file of its type, its option bits unprogrammed.
    for (const std::string& holding : {file, kept}) {
        // An empty type between the two colons keeps the simulated type and loads the part from
        // the named file.
        run = Promtool({"--sim", "XC1765D:" + chip, "--fault", "swapped@0::" + holding, "verify", file});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFile(chip), header + std::string(image.begin(), image.end()));
    }
    run = Promtool({"--sim", "XC1765D:" + chip, "--fault", "swapped@0:XC1718L:" + kept, "identify"});
    EXPECT_EQ(run.status, 1);
    // A chip file whose recorded type differs from the type asked for is refused, and the run
    // fails with status 1, not as a usage error.
    EXPECT_EQ(run.err, "error: --fault swapped: chip file " + kept + " holds a PROM of type XC1765D, not XC1718L\n");
    // One that cannot be opened fails before the command, as a missing image or chip file does.
    run = Promtool({"--sim", "XC1765D:" + chip, "--fault", "swapped@0::" + PathOf("missing.bin"), "identify"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: --fault swapped: Cannot open the image file " + PathOf("missing.bin") + ".\n");

    // Of another type.
    run = Promtool({"--sim", "XC1765D:" + chip, "--fault", "swapped@0:XC1718L", "identify"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Identify reports the swapped-in type, and the chip file is rewritten with that type in its
    // header.
    EXPECT_NE(run.out.find("XC1718L"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(chip).rfind("PROM-SIM CHIP 1\ntype=XC1718L\n", 0), 0u);
}

}  // namespace
