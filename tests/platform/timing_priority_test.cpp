// Real-time priority for timing-critical work: asked for once per operation however they nest,
// given back after it, and a refusal told once with how to allow it, never a failure.
#include "platform/timing_priority.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "fake_priority_calls.h"

namespace {

struct Refusal {
    int schedulingError;
    int lockError;
};

class TimingPriorityTest : public testing::TestWithParam<Refusal> {};

TEST_P(TimingPriorityTest, AskedPerOperationDroppedAfterItAndARefusalToldOnce) {
    FakeTimingPriority fake;
    fake.calls.schedulingError = GetParam().schedulingError;
    fake.calls.lockError = GetParam().lockError;
    for (int operation = 0; operation < 2; ++operation) {
        const platform::RaisedPriority program(&fake.priority);
        {
            const platform::RaisedPriority verify(&fake.priority);
            EXPECT_EQ(fake.calls.scheduled, GetParam().schedulingError == 0);
            EXPECT_EQ(fake.calls.locked, GetParam().lockError == 0);
        }
        EXPECT_EQ(fake.calls.scheduled, GetParam().schedulingError == 0) << "dropped inside the operation";
        EXPECT_EQ(fake.calls.locked, GetParam().lockError == 0) << "dropped inside the operation";
    }
    EXPECT_EQ(fake.calls.schedulingAsked, 2);
    EXPECT_EQ(fake.calls.lockAsked, 2);
    EXPECT_FALSE(fake.calls.scheduled);
    EXPECT_FALSE(fake.calls.locked);

    const platform::RaisedPriority nothing(nullptr);   // a simulated port
    EXPECT_EQ(fake.calls.schedulingAsked, 2);

    const bool refused = GetParam().schedulingError != 0 || GetParam().lockError != 0;
    ASSERT_EQ(fake.told.size(), refused ? 1u : 0u);
    if (refused) {
        const std::string& text = fake.told[0];
        for (const char* how : {"/etc/security/limits.d/", "@lp - rtprio 50", "@lp - memlock unlimited", "CAP_SYS_NICE"}) {
            EXPECT_NE(text.find(how), std::string::npos) << how << " in: " << text;
        }
        for (const int error : {GetParam().schedulingError, GetParam().lockError}) {
            if (error != 0) {
                EXPECT_NE(text.find(std::strerror(error)), std::string::npos) << text;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, TimingPriorityTest,
                         testing::Values(Refusal{0, 0}, Refusal{EPERM, 0}, Refusal{0, ENOMEM}, Refusal{EPERM, EPERM}));

}  // namespace
