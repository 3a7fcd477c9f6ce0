#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/timing_priority.h"

// Answers the priority calls with the errors given and keeps what is raised; `onChange` sees
// each raise and drop as it happens.
class FakePriorityCalls final : public platform::PriorityCalls {
public:
    int RaiseScheduling() override {
        ++schedulingAsked;
        scheduled = schedulingError == 0;
        Changed();
        return schedulingError;
    }
    int RestoreScheduling() override {
        scheduled = restoreError != 0;
        Changed();
        return restoreError;
    }
    int LockMemory() override {
        ++lockAsked;
        locked = lockError == 0;
        Changed();
        return lockError;
    }
    void UnlockMemory() override {
        locked = false;
        Changed();
    }

    int schedulingError = 0;
    int lockError = 0;
    int restoreError = 0;
    int schedulingAsked = 0;
    int lockAsked = 0;
    bool scheduled = false;
    bool locked = false;
    std::function<void()> onChange;

private:
    void Changed() {
        if (onChange) {
            onChange();
        }
    }
};

// A timing priority over the fake calls that keeps what it tells.
struct FakeTimingPriority {
    FakePriorityCalls calls;
    std::vector<std::string> told;
    platform::TimingPriority priority{calls, [this](const std::string& text) { told.push_back(text); }};
};
