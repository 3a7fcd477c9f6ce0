#include "platform/process_signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> hangUps{0};

TEST(StopSignalsHeldTest, AStopSignalWaitsUntilTheHeldStepEnds) {
    struct sigaction counting {};
    counting.sa_handler = [](int) { ++hangUps; };
    sigemptyset(&counting.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGHUP, &counting, &previous), 0);
    {
        const platform::StopSignalsHeld held;
        raise(SIGHUP);
        EXPECT_EQ(hangUps, 0);
    }
    EXPECT_EQ(hangUps, 1);
    sigaction(SIGHUP, &previous, nullptr);
}

}  // namespace

namespace {

std::atomic<pid_t> handledOn{0};

void NoteThread(int signal) {
    if (!platform::PassedToMainThread(signal)) {
        handledOn = ::gettid();
    }
}

TEST(PassedToMainThreadTest, ASignalAnotherThreadGetsIsHandledOnTheMainThread) {
    struct sigaction noting {};
    noting.sa_handler = NoteThread;
    sigemptyset(&noting.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR2, &noting, &previous), 0);
    std::thread([] { raise(SIGUSR2); }).join();
    EXPECT_EQ(handledOn, ::getpid());
    sigaction(SIGUSR2, &previous, nullptr);
}

}  // namespace
