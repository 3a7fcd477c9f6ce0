// Signals on a running part command: the handlers in place, and the program itself, as a shell
// runs it.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

#include "claimed_test_station.h"
#include "cli/stop_on_signal.h"
#include "platform/process_signals.h"
#include "promtool_harness.h"

namespace {

// Starts the program with `stream` written to `path`, in a process group of its own as a shell's
// job, and sends it `signal` well past start-up (and well before an XC17V16 is programmed).
// Returns its process id; -1 if it could not be started.
pid_t StartAndSignal(const std::vector<std::string>& args, int stream, const std::string& path, int signal) {
    std::vector<char*> argv{const_cast<char*>("promtool")};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        setpgid(0, 0);
        dup2(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), stream);
        execv(PROMTOOL_PROGRAM, argv.data());
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    kill(child, signal);
    return child;
}

// Its wait status; -1 if there is none.
int WaitFor(pid_t child, int options = 0) {
    int status = -1;
    return child > 0 && waitpid(child, &status, options) == child ? status : -1;
}

int RunAndInterrupt(const std::vector<std::string>& args, int stream, const std::string& path) {
    return WaitFor(StartAndSignal(args, stream, path, SIGINT));
}

std::string SignalName(const testing::TestParamInfo<int>& info) {
    return sigabbrev_np(info.param);
}

std::vector<int> StopAndSuspendSignals() {
    std::vector<int> signals(std::begin(platform::kStopSignals), std::end(platform::kStopSignals));
    signals.insert(signals.end(), std::begin(platform::kSuspendSignals), std::end(platform::kSuspendSignals));
    return signals;
}

// Each signal that stops a command stops a program at its next word with the socket off.
class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, StopsAProgramAtItsNextWordWithTheSocketOff) {
    ClaimedTestStation claimed;
    cli::StopOnSignal stopOnSignal(*claimed.programmer);
    const int signal = GetParam();
    EXPECT_NE(claimed.ProgramUntil([signal] { raise(signal); }), 0);
    EXPECT_NE(claimed.programmer->failureText.find("Stopped by the operator"), std::string::npos)
        << claimed.programmer->failureText;
    EXPECT_EQ(stopOnSignal.Signal(), signal);
    EXPECT_EQ(claimed.station.programmer.PowerModeHistory().back(), 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::ValuesIn(StopAndSuspendSignals()), SignalName);

class PromtoolStopSignal : public PromtoolTest, public testing::WithParamInterface<int> {};

TEST_P(PromtoolStopSignal, StopsAProgramRunWithTheChipFileWrittenAndExitStatus128PlusTheSignal) {
    const std::string image = WriteFile("image.bin", RandomImage(2097152, 61));
    const std::string chip = PathOf("chip.prom");
    const std::string errors = PathOf("errors.txt");
    const int status = WaitFor(StartAndSignal({"--sim", "XC17V16:" + chip, "program", image}, STDERR_FILENO,
                                              errors, GetParam()));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
    EXPECT_NE(ReadFile(errors).find("Stopped by the operator"), std::string::npos) << ReadFile(errors);
    // The chip file still came back: whatever was programmed stays programmed.
    EXPECT_TRUE(std::filesystem::exists(chip));
}

INSTANTIATE_TEST_SUITE_P(Signals, PromtoolStopSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1),
                         SignalName);

TEST_F(PromtoolTest, CtrlZStopsAProgramRunAndSuspendsOnceTheSocketIsOffAndTheChipFileWritten) {
    const std::string image = WriteFile("image.bin", RandomImage(2097152, 63));
    const std::string chip = PathOf("chip.prom");
    const std::string errors = PathOf("errors.txt");
    const pid_t child = StartAndSignal({"--sim", "XC17V16:" + chip, "program", image}, STDERR_FILENO, errors, SIGTSTP);
    const int stopped = WaitFor(child, WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(stopped));
    EXPECT_EQ(WSTOPSIG(stopped), SIGTSTP);
    EXPECT_TRUE(std::filesystem::exists(chip));
    EXPECT_NE(ReadFile(errors).find("Stopped by the operator"), std::string::npos) << ReadFile(errors);
    kill(child, SIGCONT);
    const int status = WaitFor(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTSTP);
}

// What the leader of a terminal's session saw of a run it moved to the background, powered.
enum BackgroundFinding { kStoppedOff, kNotStoppedByTheTerminal, kStoppedPowered, kNotEnded, kWrongStatus };

// Leads a session on the terminal `side` with `stty tostop`, runs promtool in its foreground,
// moves it to the background mid-run, then lets it finish in the foreground once it stopped.
BackgroundFinding RunMovedToTheBackground(const std::string& side, std::vector<char*> argv, const std::string& chip) {
    ::setsid();
    const int terminal = ::open(side.c_str(), O_RDWR);   // the session's controlling terminal
    termios modes{};
    ::tcgetattr(terminal, &modes);
    modes.c_lflag |= TOSTOP;
    ::tcsetattr(terminal, TCSANOW, &modes);
    ::signal(SIGTTOU, SIG_IGN);   // the leader takes the terminal back from the background
    ::alarm(30);
    int go[2];
    if (::pipe(go) != 0) {
        return kNotEnded;
    }
    const pid_t run = ::fork();
    if (run == 0) {
        ::setpgid(0, 0);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) {   // in the terminal's foreground from here on
            ::_exit(127);
        }
        ::signal(SIGTTOU, SIG_DFL);
        ::dup2(terminal, STDERR_FILENO);
        ::alarm(20);   // a run that never stops ends with the socket off all the same
        ::execv(PROMTOOL_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::setpgid(run, run);
    ::tcsetpgrp(terminal, run);
    if (::write(go[1], "x", 1) != 1) {
        ::kill(run, SIGKILL);
        return kNotEnded;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ::tcsetpgrp(terminal, ::getpgrp());
    int status = 0;
    if (::waitpid(run, &status, WUNTRACED) != run || !WIFSTOPPED(status) || WSTOPSIG(status) != SIGTTOU) {
        ::kill(run, SIGKILL);
        return kNotStoppedByTheTerminal;
    }
    const bool written = std::filesystem::exists(chip);   // the command had ended
    ::tcsetpgrp(terminal, run);
    ::kill(run, SIGCONT);
    if (!written) {
        return kStoppedPowered;
    }
    if (::waitpid(run, &status, 0) != run || !WIFEXITED(status)) {
        return kNotEnded;
    }
    return WEXITSTATUS(status) == 128 + SIGTTOU ? kStoppedOff : kWrongStatus;
}

TEST_F(PromtoolTest, AStatusLineFromTheBackgroundStopsTheRunFirstThenThePrograms) {
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
        GTEST_SKIP() << "no pseudo-terminal here";
    }
    const std::string side = ::ptsname(terminal);
    const std::string image = WriteFile("image.bin", RandomImage(2097152, 65));
    const std::string chip = PathOf("chip.prom");
    std::vector<std::string> args{"promtool", "--sim", "XC17V16:" + chip, "program", image};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t leader = fork();
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        ::_exit(RunMovedToTheBackground(side, argv, chip));
    }
    int status = 0;
    while (::waitpid(leader, &status, WNOHANG) == 0) {
        pollfd output{terminal, POLLIN, 0};
        char drained[4096];
        if (::poll(&output, 1, 50) > 0 && ::read(terminal, drained, sizeof drained) <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ::close(terminal);
    ASSERT_TRUE(WIFEXITED(status)) << "the leader was ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kStoppedOff);
}

TEST_F(PromtoolTest, CtrlCEndsAProductionRunWithTheSummaryAndTheLogOfThePartUnderWay) {
    const std::string image = WriteFile("image.bin", RandomImage(2097152, 62));
    const std::string log = PathOf("log.csv");
    const std::string output = PathOf("output.txt");
    const int status = RunAndInterrupt({"--sim", "XC17V16", "produce", image, "--count", "3", "--log", log},
                                       STDOUT_FILENO, output);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const std::vector<std::string> lines = Lines(ReadFile(output));
    ASSERT_EQ(lines.size(), 2u) << ReadFile(output);
    EXPECT_EQ(lines[0].rfind("Part 1: XC17V16 failed: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("Stopped by the operator"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "0 passed, 1 failed");
    EXPECT_EQ(Lines(ReadFile(log)).size(), 2u) << "the header and the stopped part";
}

TEST_F(PromtoolTest, AProductionRunWhoseOutputPipeClosedEndsWithThePartLogged) {
    const std::string image = WriteFile("image.bin", RandomImage(2268, 64));
    const std::string log = PathOf("log.csv");
    const std::string errors = PathOf("errors.txt");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);   // no one reads what the run writes
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        execl(PROMTOOL_PROGRAM, "promtool", "--sim", "XC1718L", "produce", image.c_str(), "--count", "3", "--log",
              log.c_str(), nullptr);
        _exit(127);
    }
    close(pipeEnds[1]);
    const int status = WaitFor(child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by SIGPIPE";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(errors).find("error: standard output could not be written"), std::string::npos)
        << ReadFile(errors);
    EXPECT_EQ(Lines(ReadFile(log)).size(), 2u) << "the header and the part whose line found no reader";
}

}  // namespace
