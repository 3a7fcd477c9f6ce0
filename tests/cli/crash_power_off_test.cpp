// A second signal, a crash or an exit() from anywhere: with promtool's handlers, as its main
// installs them, the claimed port's socket is switched off before the process ends, from
// wherever it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "claimed_test_station.h"
#include "cli/stop_on_signal.h"
#include "driver/claimed_ports.h"
#include "library_thread.h"
#include "platform/process_signals.h"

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
    std::string name;
    int askedFirst;              // a signal that asked to stop before, 0 for none
    int signal;                  // then this one, which the process dies of; 0: it exits with status 3
    void (*crash)() = nullptr;   // or this, which dies of `signal`
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

void ExitFromTheEventLoop() {
    std::exit(3);   // as Qt does when the display connection is lost
}

std::vector<Ending> Endings() {
    std::vector<Ending> endings;
    for (const int signal : platform::kStopSignals) {
        endings.push_back({std::string("Second") + sigabbrev_np(signal), signal, signal});
    }
    for (const int signal : platform::kSuspendSignals) {
        endings.push_back({std::string("CtrlCAfter") + sigabbrev_np(signal), signal, SIGINT});
    }
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP}) {
        endings.push_back({sigabbrev_np(signal), 0, signal});
    }
    endings.push_back({"StackOverflow", 0, SIGSEGV, OverflowTheStack});
    // On a thread of a shared library's, as Qt starts its own.
    endings.push_back({"StackOverflowInALibrarysThread", 0, SIGSEGV, [] { RunOnThreadOfALibrary(OverflowTheStack); }});
    endings.push_back({"Abort", 0, SIGABRT, std::abort});
    endings.push_back({"Terminate", 0, SIGABRT, std::terminate});
    endings.push_back({"Exit", 0, 0, ExitFromTheEventLoop});
    return endings;
}

class CrashPowerOff : public testing::TestWithParam<Ending> {};

TEST_P(CrashPowerOff, SwitchesTheClaimedSocketOffBeforeTheProcessDies) {
    ClaimedTestStation claimed;
    std::fflush(nullptr);   // an exit() in the child writes out what its buffers hold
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
    if (GetParam().signal == 0) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
    } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << "it exited with " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    }
    EXPECT_EQ(claimed.kernel.writes.Last(2), "C0B D02");
    EXPECT_NE(claimed.kernel.writes.Last(3).substr(0, 3), "C0B") << "it came with the socket connected";
}

INSTANTIATE_TEST_SUITE_P(Endings, CrashPowerOff, testing::ValuesIn(Endings()),
                         [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

}  // namespace
