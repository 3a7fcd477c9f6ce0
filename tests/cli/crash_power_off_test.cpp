// A second signal or a crash: with promtool's handlers, as its main installs them, the claimed
// port's socket is switched off before the process dies, from wherever it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <exception>

#include "claimed_test_station.h"
#include "cli/stop_on_signal.h"
#include "driver/claimed_ports.h"

namespace {

volatile int recursionLimit = 1 << 30;

int Recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return depth == recursionLimit ? 0 : Recurse(depth + 1) + frame[0];
}

// Runs into the end of the stack: only a handler on another stack can still run.
void OverflowTheStack() {
    Recurse(0);
}

struct Ending {
    const char* name;
    int askedFirst;              // a signal that asked to stop before, 0 for none
    int signal;                  // then this one, which the process dies of
    void (*crash)() = nullptr;   // or this, which dies of `signal`
};

const Ending kEndings[] = {
    {"SecondCtrlC", SIGINT, SIGINT},
    {"SecondSigterm", SIGTERM, SIGTERM},
    {"SecondHangUp", SIGHUP, SIGHUP},
    {"SecondQuit", SIGQUIT, SIGQUIT},
    {"CtrlCAfterCtrlZ", SIGTSTP, SIGINT},
    {"Segfault", 0, SIGSEGV},
    {"StackOverflow", 0, SIGSEGV, OverflowTheStack},
    {"BusError", 0, SIGBUS},
    {"IllegalInstruction", 0, SIGILL},
    {"FloatingPointError", 0, SIGFPE},
    {"Abort", 0, SIGABRT, std::abort},
    {"Terminate", 0, SIGABRT, std::terminate},
};

class CrashPowerOff : public testing::TestWithParam<Ending> {};

TEST_P(CrashPowerOff, SwitchesTheClaimedSocketOffBeforeTheProcessDies) {
    ClaimedTestStation claimed;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCoreFile{0, 0};
        setrlimit(RLIMIT_CORE, &noCoreFile);
        driver::PowerOffOnCrash();
        cli::StopOnSignal stopOnSignal(*claimed.programmer);
        const Ending& ending = GetParam();
        claimed.ProgramUntil([&ending] {
            if (ending.askedFirst != 0) {
                raise(ending.askedFirst);
            }
            if (ending.crash) {
                ending.crash();
            }
            raise(ending.signal);
        });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "it exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    EXPECT_EQ(claimed.kernel.writes.Last(2), "C0B D02");
    EXPECT_NE(claimed.kernel.writes.Last(3).substr(0, 3), "C0B") << "it came with the socket connected";
}

INSTANTIATE_TEST_SUITE_P(Endings, CrashPowerOff, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

}  // namespace
