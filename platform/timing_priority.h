#pragma once
#include <functional>
#include <string>

namespace platform {

// The system calls that keep timing-critical work on time: real-time scheduling for the calling
// thread and the process's memory locked in, so that neither another program nor a page read
// back from the disk holds up a pulse. Behind a seam so that tests see what was asked and when.
// The scheduling calls and the lock answer 0 or the error number.
class PriorityCalls {
public:
    virtual ~PriorityCalls() = default;
    // SCHED_FIFO at a middle priority; a thread that is real-time already is left as it is.
    virtual int RaiseScheduling() = 0;
    virtual int RestoreScheduling() = 0;
    virtual int LockMemory() = 0;
    virtual void UnlockMemory() = 0;
};

// The machine's own.
PriorityCalls& SystemPriorityCalls();

// Real-time priority for the operations on a real port: asked for when the first starts and given
// back when the last ends (they nest). What the system refuses is told once, with how to allow
// it; the work goes on at normal priority. A priority that cannot be given back is told once too.
class TimingPriority {
public:
    using Tell = std::function<void(const std::string& text)>;
    TimingPriority(PriorityCalls& calls, Tell tell) : calls(calls), tell(std::move(tell)) {}
    TimingPriority(const TimingPriority&) = delete;
    TimingPriority& operator=(const TimingPriority&) = delete;

    void Raise();
    void Drop();

private:
    PriorityCalls& calls;
    Tell tell;
    int depth = 0;
    bool scheduled = false;
    bool locked = false;
    bool refusalTold = false;
    bool keptTold = false;
};

// The process's own, over the system calls; it tells on standard error.
TimingPriority& ProcessTimingPriority();

// Holds `priority` raised while it lives; nullptr (a simulated port, which has no timing to keep)
// asks for nothing.
class RaisedPriority {
public:
    explicit RaisedPriority(TimingPriority* priority) : priority(priority) {
        if (priority) {
            priority->Raise();
        }
    }
    ~RaisedPriority() {
        if (priority) {
            priority->Drop();
        }
    }
    RaisedPriority(const RaisedPriority&) = delete;
    RaisedPriority& operator=(const RaisedPriority&) = delete;

private:
    TimingPriority* priority;
};

}  // namespace platform
