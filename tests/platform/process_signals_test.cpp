#include "platform/process_signals.h"

#include <gtest/gtest.h>

#include <atomic>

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
