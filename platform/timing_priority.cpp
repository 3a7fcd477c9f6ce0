#include "platform/timing_priority.h"

#include <sched.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/profile_path.h"

namespace platform {
namespace {

class SystemCalls final : public PriorityCalls {
public:
    int RaiseScheduling() override {
        if (changed) {
            return 0;   // raised still: the last restore was refused, and the next is tried again
        }
        savedPolicy = ::sched_getscheduler(0);
        if (savedPolicy < 0 || ::sched_getparam(0, &savedParameters) != 0) {
            return errno;
        }
        const int policy = savedPolicy & ~SCHED_RESET_ON_FORK;
        if (policy == SCHED_FIFO || policy == SCHED_RR) {
            return 0;
        }
        sched_param middle{};
        middle.sched_priority = (::sched_get_priority_min(SCHED_FIFO) + ::sched_get_priority_max(SCHED_FIFO)) / 2;
        // Children of the process do not inherit it.
        if (::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &middle) != 0) {
            return errno;
        }
        changed = true;
        return 0;
    }
    // With the reset-on-fork flag kept: without CAP_SYS_NICE the kernel refuses to clear it, and
    // the whole call with it (the set-up by RLIMIT_RTPRIO alone).
    int RestoreScheduling() override {
        if (!changed || ::sched_setscheduler(0, savedPolicy | SCHED_RESET_ON_FORK, &savedParameters) == 0) {
            changed = false;
            return 0;
        }
        return errno;
    }
    // Not MCL_FUTURE: under a finite memlock limit it would make later allocations fail.
    // MCL_ONFAULT keeps what the process holds and touches without reading in all it maps.
    int LockMemory() override { return ::mlockall(MCL_CURRENT | MCL_ONFAULT) == 0 ? 0 : errno; }
    void UnlockMemory() override { ::munlockall(); }

private:
    int savedPolicy = SCHED_OTHER;
    sched_param savedParameters{};
    bool changed = false;
};

std::string RefusedText(int schedulingError, int lockError) {
    std::string refused;
    if (schedulingError != 0) {
        refused += std::string("real-time scheduling: ") + std::strerror(schedulingError);
    }
    if (lockError != 0) {
        refused += refused.empty() ? "" : "; ";
        refused += std::string("locked memory: ") + std::strerror(lockError);
    }
    return "the system refused real-time priority for programming (" + refused +
           "); a busy machine may slow a run down. To allow it, put the lines \"@lp - rtprio 50\" and "
           "\"@lp - memlock unlimited\" into /etc/security/limits.d/promstation.conf and log in again, "
           "or give the program the capabilities CAP_SYS_NICE and CAP_IPC_LOCK.";
}

}  // namespace

PriorityCalls& SystemPriorityCalls() {
    static SystemCalls calls;
    return calls;
}

void TimingPriority::Raise() {
    if (depth++ > 0) {
        return;
    }
    const int schedulingError = calls.RaiseScheduling();
    const int lockError = calls.LockMemory();
    scheduled = schedulingError == 0;
    locked = lockError == 0;
    if ((!scheduled || !locked) && !refusalTold) {
        refusalTold = true;
        tell(RefusedText(schedulingError, lockError));
    }
}

void TimingPriority::Drop() {
    if (depth == 0 || --depth > 0) {
        return;
    }
    if (locked) {
        calls.UnlockMemory();
    }
    if (scheduled) {
        if (const int error = calls.RestoreScheduling(); error != 0 && !keptTold) {
            keptTold = true;
            tell(std::string("the system refused to give real-time priority back after programming (") +
                 std::strerror(error) + "); the program keeps it until it ends.");
        }
    }
    scheduled = locked = false;
}

TimingPriority& ProcessTimingPriority() {
    static TimingPriority priority(SystemPriorityCalls(), [](const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", ExecutableName().c_str(), text.c_str());
    });
    return priority;
}

}  // namespace platform
