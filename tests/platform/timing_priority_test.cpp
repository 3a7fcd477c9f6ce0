// Real-time priority for timing-critical work: asked for once per operation however they nest,
// given back after it, and a refusal told once with how to allow it, never a failure.
#include "platform/timing_priority.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(TimingPriorityKept, ARefusedRestoreIsToldOnceAndTriedAgain) {
    FakeTimingPriority fake;
    fake.calls.restoreError = EPERM;
    for (int operation = 0; operation < 2; ++operation) {
        const platform::RaisedPriority program(&fake.priority);
    }
    EXPECT_TRUE(fake.calls.scheduled);
    ASSERT_EQ(fake.told.size(), 1u);
    EXPECT_NE(fake.told[0].find(std::strerror(EPERM)), std::string::npos) << fake.told[0];
    EXPECT_NE(fake.told[0].find("give real-time priority back"), std::string::npos) << fake.told[0];

    fake.calls.restoreError = 0;
    { const platform::RaisedPriority program(&fake.priority); }
    EXPECT_FALSE(fake.calls.scheduled);
}

// What a child process running the real calls found.
enum ChildFinding { kGivenBack, kNotRaised, kKept, kNotRaisedAgain, kCannotDrop };

int Policy() {
    return ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
}

// CAP_SYS_NICE out of every set of the calling process; false when that is not possible here.
bool DropSysNice() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    const unsigned nice = 1u << CAP_SYS_NICE;
    data[0].effective &= ~nice;
    data[0].permitted &= ~nice;
    data[0].inheritable &= ~nice;
    return ::syscall(SYS_capset, &header, data) == 0 && ::syscall(SYS_capget, &header, data) == 0 &&
           (data[0].effective & nice) == 0;
}

// The set-up by RLIMIT_RTPRIO alone: two operations each raise and give back. Where the limit
// cannot be raised here, the first raise uses the capability before it is dropped; the restore,
// which the kernel judges without it, is what counts.
ChildFinding RaiseAndDropWithoutSysNice() {
    const rlimit rtprio{50, 50};
    const bool limited = ::setrlimit(RLIMIT_RTPRIO, &rtprio) == 0;
    if (limited && !DropSysNice()) {
        return kCannotDrop;
    }
    platform::PriorityCalls& calls = platform::SystemPriorityCalls();
    if (calls.RaiseScheduling() != 0 || Policy() != SCHED_FIFO) {
        return kNotRaised;
    }
    if (!limited && !DropSysNice()) {
        return kCannotDrop;
    }
    for (int operation = 0;; ++operation) {
        if (calls.RestoreScheduling() != 0 || Policy() != SCHED_OTHER) {
            return kKept;
        }
        if (!limited || operation == 1) {
            return kGivenBack;
        }
        if (calls.RaiseScheduling() != 0 || Policy() != SCHED_FIFO) {
            return kNotRaisedAgain;
        }
    }
}

TEST(SystemPriorityCalls, GiveRealTimeBackWithoutCapSysNice) {
    if (Policy() != SCHED_OTHER) {
        GTEST_SKIP() << "the tests run at real-time priority already";
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(RaiseAndDropWithoutSysNice());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    switch (WEXITSTATUS(status)) {
    case kCannotDrop:
        GTEST_SKIP() << "CAP_SYS_NICE cannot be dropped here";
    case kNotRaised:
        GTEST_SKIP() << "this system allows no real-time scheduling";
    default:
        EXPECT_EQ(WEXITSTATUS(status), kGivenBack)
            << (WEXITSTATUS(status) == kKept ? "the process stayed real-time" : "the second raise was refused");
    }
}

}  // namespace
