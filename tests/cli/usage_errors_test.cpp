// Command lines that are wrong end with status 2 and say what is wrong, before any file or
// programmer is touched.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>

#include "promtool_harness.h"

namespace {

struct UsageCase {
    std::vector<std::string> args;
    std::string complaint;
};

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, ExitsWithStatusTwoAndSaysWhy) {
    const PromtoolRun run = Promtool(GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("error: " + GetParam().complaint), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Try 'promtool --help'."), std::string::npos);
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageErrorTest,
    ::testing::Values(
        UsageCase{{}, "no command given"},
        UsageCase{{"erase"}, "unknown command 'erase'"},
        UsageCase{{"devices", "--verbose"}, "unknown option '--verbose'"},
        UsageCase{{"read"}, "read needs FILE"},
        UsageCase{{"convert", "a.mcs"}, "convert needs IN and OUT"},
        UsageCase{{"identify", "extra.bin"}, "unexpected argument 'extra.bin'"},
        UsageCase{{"verify", "a.mcs", "b.mcs"}, "unexpected argument 'b.mcs'"},
        UsageCase{{"--sim", "XC9999", "identify"}, "unknown PROM type 'XC9999'"},
        UsageCase{{"--sim", "XC1765D:", "identify"}, "--sim TYPE:CHIPFILE needs a file name after the colon"},
        UsageCase{{"--sim", "XC1765D:chip.bin", "read", "./chip.bin"}, "./chip.bin is the chip file of --sim"},
        UsageCase{{"--sim", "XC1765D:chip.prom", "produce", "a.mcs", "--count", "1", "--log", "chip.prom"},
                  "chip.prom is the chip file of --sim"},
        UsageCase{{"--sim", "XC1765D", "produce", "a.mcs", "--count", "1", "--log", "./a.mcs"},
                  "./a.mcs is the input file: give the log another file"},
        UsageCase{{"convert", "a.bin", "./a.bin", "--size", "16"}, "./a.bin is the input file: give the output another file"},
        UsageCase{{"--sim"}, "--sim needs a value"},
        UsageCase{{"--port", "0xFFFE", "identify"}, "--port must be a port base address"},
        UsageCase{{"--port", "0", "identify"}, "--port must be a port base address"},
        UsageCase{{"--port", "888x", "identify"}, "--port must be"},
        UsageCase{{"--port", "usb0", "identify"}, "--port must be"},
        UsageCase{{"--direct", "identify"}, "direct mode on real hardware is --raw"},
        UsageCase{{"--raw", "--sim", "XC1765D", "identify"}, "--raw is for real hardware"},
        UsageCase{{"--raw", "--direct", "identify"}, "--raw runs direct mode already"},
        UsageCase{{"--raw", "ports"}, "--raw is not an option of ports"},
        UsageCase{{"--direct=1", "--sim", "XC1765D", "identify"}, "--direct takes no value"},
        UsageCase{{"--sim", "XC1765D", "--sim", "XC1718L", "blank"}, "--sim is given twice"},
        UsageCase{{"--sim", "XC1765D", "convert", "a.bin", "b.mcs", "--size", "16"},
                  "--sim is not an option of convert"},
        UsageCase{{"--sim", "XC1765D", "verify", "a.bin", "--reset", "low"}, "--reset is not an option of verify"},
        UsageCase{{"checksum", "a.bin", "--size", "16", "--from", "0"}, "--from is not an option of checksum"},
        UsageCase{{"convert", "a.bin", "b.mcs"}, "give the buffer size with --device NAME or --size BYTES"},
        UsageCase{{"dump", "a.bin", "--device", "XC1765D", "--size", "16"}, "give either --device or --size"},
        UsageCase{{"dump", "a.bin", "--size", "0"}, "--size must be a number of bytes"},
        UsageCase{{"dump", "a.bin", "--size", "-5"}, "--size must be a number of bytes"},
        UsageCase{{"dump", "a.bin", "--size", "0x4000001"}, "--size must be a number of bytes"},
        UsageCase{{"dump", "a.bin", "--size=32", "--from=32"}, "--from lies beyond the buffer of 32 bytes"},
        UsageCase{{"dump", "a.bin", "--device", "XC1765Q"}, "unknown PROM type 'XC1765Q'"},
        UsageCase{{"--sim", "XC17V16", "program", "a.bin", "--busy", "pulled"}, "--busy must be floating or pulldown"},
        UsageCase{{"--sim", "XC17V16", "program", "a.bin", "--output", "Parallel"}, "--output must be serial or parallel"},
        UsageCase{{"--sim", "XC17V16", "program", "a.bin", "--reset", "active-low"}, "--reset must be high or low"},
        UsageCase{{"--sim", "XC1765D", "produce", "a.bin"}, "a rehearsal with --sim needs --count N"},
        UsageCase{{"--sim", "XC1765D", "produce", "a.bin", "--count", "0"}, "--count must be a number of parts from 1"},
        UsageCase{{"--sim", "XC1765D", "produce", "-", "--count", "1"}, "produce asks for each part on standard input"},
        UsageCase{{"--sim", "XC1765D", "produce", "a.bin", "--count", "1", "--size", "16"},
                  "--size is not an option of produce"},
        UsageCase{{"--sim", "XC1765D", "produce", "a.bin", "--count", "1", "--log="}, "--log needs a file name"},
        UsageCase{{"--sim", "XC1765D", "program", "a.bin", "--log", "log.csv"}, "--log is not an option of program"},
        UsageCase{{"--sim", "XC17V16", "read", "-"}, "'-' has no name to give its format"},
        UsageCase{{"checksum", "a.bin", "--size", "16", "--format", "bin"}, "--format is for '-'"},
        UsageCase{{"convert", "-", "b.bin", "--size", "16", "--format", "srec"},
                  "--format must be mcs, hex, exo, bin, bit or rbt"},
        UsageCase{{"inspect", "--size", "16"}, "inspect needs FILE or --read"},
        UsageCase{{"inspect", "a.bit"}, "give the buffer size with --device NAME or --size BYTES"},
        UsageCase{{"--sim", "XC1765D", "inspect", "--read", "a.bit"}, "unexpected argument 'a.bit'"},
        UsageCase{{"--sim", "XC1765D", "inspect", "a.bit", "--size", "16"}, "--sim is for the part: inspect --read"},
        UsageCase{{"--sim", "XC1765D", "inspect", "--read", "--device", "XC1765D"},
                  "inspect --read takes the buffer's size from the part: leave out --device"},
        UsageCase{{"read", "a.bin", "--read"}, "--read is not an option of read"},
        UsageCase{{"--sim", "XC17V16", "read", "-", "--format", "bin", "--json"}, "--json and the data of 'read -'"},
        UsageCase{{"convert", "a.bin", "b.bin", "--size", "16", "--json"}, "--json is not an option of convert"}));

TEST_F(PromtoolTest, AFileWrittenThatIsTheInputUnderAnotherNameIsRefusedBeforeAnythingRuns) {
    const std::string image = WriteFile("image.bin", RandomImage(1024, 7));
    std::filesystem::create_hard_link(image, PathOf("hard.bin"));
    std::filesystem::create_symlink(image, PathOf("soft.bin"));
    const std::string chip = PathOf("chip.prom");
    for (const std::string& alias : {PathOf("hard.bin"), PathOf("soft.bin")}) {
        const PromtoolRun produce =
            Promtool({"--sim", "XC1765D:" + chip, "produce", image, "--count", "1", "--log", alias});
        EXPECT_EQ(produce.status, 2);
        EXPECT_NE(produce.err.find(alias + " is the input file: give the log another file"), std::string::npos)
            << produce.err;
        const PromtoolRun convert = Promtool({"convert", image, alias, "--size", "16"});
        EXPECT_EQ(convert.status, 2);
        EXPECT_NE(convert.err.find(alias + " is the input file: give the output another file"), std::string::npos)
            << convert.err;
    }
    // Standard input redirected from the file written: `convert - soft.bin < image.bin`.
    const int savedInput = dup(STDIN_FILENO);
    const int imageInput = open(image.c_str(), O_RDONLY);
    ASSERT_GE(imageInput, 0);
    dup2(imageInput, STDIN_FILENO);
    close(imageInput);
    const PromtoolRun fromInput = Promtool({"convert", "-", PathOf("soft.bin"), "--size", "16", "--format", "bin"});
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    EXPECT_EQ(fromInput.status, 2);
    EXPECT_NE(fromInput.err.find(PathOf("soft.bin") + " is the input file: give the output another file"),
              std::string::npos)
        << fromInput.err;
    // Standard output appended to the chip file: `read - >> other.prom`.
    const std::string otherChip = WriteFile("other.prom", std::string());
    const int savedOutput = dup(STDOUT_FILENO);
    const int chipOutput = open(otherChip.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(chipOutput, 0);
    dup2(chipOutput, STDOUT_FILENO);
    close(chipOutput);
    const PromtoolRun toChip = Promtool({"--sim", "XC1765D:" + otherChip, "read", "-", "--format", "bin"});
    dup2(savedOutput, STDOUT_FILENO);
    close(savedOutput);
    EXPECT_EQ(toChip.status, 2);
    EXPECT_NE(toChip.err.find("'-' is redirected to the chip file of --sim"), std::string::npos) << toChip.err;
    EXPECT_EQ(ReadBytes(image), RandomImage(1024, 7));
    EXPECT_FALSE(std::filesystem::exists(chip)) << "the simulated part was touched";
}

TEST(UsageTest, HelpListsTheCommandsAndExitStatuses) {
    for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"read", "-h"}}) {
        const PromtoolRun run = Promtool(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("Usage: promtool [--sim TYPE[:CHIPFILE]] [--direct] [--port ADDRESS [--raw]] "
                                "[--fault FAULT[@N]] COMMAND",
                                0),
                  0u);
        for (const char* command :
             {"identify", "blank", "read FILE", "program FILE", "verify FILE", "devices", "convert IN OUT",
              "checksum FILE", "dump FILE", "inspect FILE", "inspect --read", "produce IMAGE", "Exit status: 0 success"}) {
            EXPECT_NE(run.out.find(command), std::string::npos) << command;
        }
        EXPECT_EQ(run.err, "");
    }
}

// The first line names every option of the programmer's section, where the options that come
// before the command are told.
TEST(UsageTest, FirstUsageLineNamesEveryProgrammerOption) {
    const std::string help = Promtool({"--help"}).out;
    const std::string firstLine = help.substr(0, help.find('\n'));
    const size_t section = help.find("\nProgrammer:\n");
    ASSERT_NE(section, std::string::npos);
    std::istringstream lines(help.substr(section + 1));
    std::string line;
    std::getline(lines, line);
    int named = 0;
    while (std::getline(lines, line) && !line.empty()) {
        if (line.rfind("  --", 0) == 0) {
            const std::string option = line.substr(2, line.find(' ', 2) - 2);
            EXPECT_NE(firstLine.find("[" + option), std::string::npos) << option;
            ++named;
        }
    }
    EXPECT_EQ(named, 5);
}

TEST(UsageTest, VersionIsTheProjectsAndNothingElse) {
    const PromtoolRun run = Promtool({"--version"});
    EXPECT_EQ(run.status, 0);
    // "promtool " and a version of digits and dots on one line.
    const std::string prefix = "promtool ";
    ASSERT_GT(run.out.size(), prefix.size() + 1);
    EXPECT_EQ(run.out.substr(0, prefix.size()), prefix);
    EXPECT_EQ(run.out.back(), '\n');
    const std::string version = run.out.substr(prefix.size(), run.out.size() - prefix.size() - 1);
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << run.out;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(version.front()))) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST(UsageTest, ValuesComeAfterAnEqualsSignOrAsTheNextWord) {
    // Each reaches the file, which is missing: an operation that fails, not a usage error.
    // After "--" a file name may start with a dash.
    for (const auto& args : {std::vector<std::string>{"checksum", "--size=16", "missing.bin"},
                             std::vector<std::string>{"checksum", "--size", "0x10", "missing.bin"},
                             std::vector<std::string>{"checksum", "--size", "16", "--", "--missing.bin"}}) {
        const PromtoolRun run = Promtool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("error: File could not be Opened: " + args.back()), std::string::npos) << run.err;
    }
}

}  // namespace
