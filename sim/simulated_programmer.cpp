#include "sim/simulated_programmer.h"

#include <cstdio>
#include <random>

#include "sim/hardware_timing.h"
#include "sim/prom_socket_model.h"

namespace sim {
namespace {

constexpr uint64_t kNever = UINT64_MAX;

constexpr uint8_t kStatusDataOut = wire::status::kDataOut;
constexpr uint8_t kStatusPulseIdle = wire::status::kPulseIdle;
constexpr uint8_t kNothingThere = 0xFF;   // undriven inputs read high
constexpr uint8_t kCardGone = 0x00;       // a port card taken out of its slot reads all zeros

// Faults that keep every access from reaching the programmer box.
bool CutOff(ProgrammerFault fault) {
    return fault == ProgrammerFault::PortLost || fault == ProgrammerFault::Vanished;
}

// Control values under which the micro controller answers a pulse request: 0 and 2 time a
// gated array pulse, 3 and 7 an option pulse, 5 a single programmer-timed pulse.
bool AnswersPulseUnder(uint8_t control) {
    return control == 0 || control == 2 || control == 3 || control == 5 || control == 7;
}

// A gated pulse programs only while the programming level is held low.
bool GatedPulse(uint8_t control) {
    return control == 0 || control == 2;
}

}  // namespace

// The programmer box: the port's registers, the loop-back, the pulse timer of its micro
// controller, and the socket. Time is the virtual clock: the access time per access, and the
// spans the process is held for.
struct SimulatedProgrammer::State {
    State(VirtualClock& clock, uint16_t base) : clock(clock), base(base) {}

    // Every access: a hold of the process that fell due before it, its access time, and whatever
    // fell due since the last one.
    uint64_t BeginAccess() {
        if (accesses >= holdAtAccess && holdPlace == HoldPlace::BetweenAccesses) [[unlikely]] {
            HoldProcess();
        }
        const uint64_t now = clock.NowMicroseconds();
        clock.AdvanceNanoseconds(accessNanoseconds);
        if (now >= pulseDueAt || accesses >= removalAtAccess || accesses >= faultAtAccess) [[unlikely]] {
            HandleDueEvents(now);
        }
        ++accesses;
        return now;
    }
    // The access took effect: a hold that falls inside it comes before the call returns.
    void EndAccess() {
        if (accesses > holdAtAccess && holdPlace == HoldPlace::InsideAccess) [[unlikely]] {
            HoldProcess();
        }
    }
    void WriteRegister(uint16_t offset, uint8_t value, uint64_t now);
    uint8_t ReadRegister(uint16_t offset, uint64_t now);
    void HandleDueEvents(uint64_t now);
    // The next hold: at access `access` (counted from the first), before it or inside it.
    void HoldAt(uint64_t access, uint64_t microseconds, HoldPlace place) {
        holdAtAccess = access;
        holdMicroseconds = microseconds;
        holdPlace = place;
    }
    // A hold tied to the write under way: inside it, or before the next access.
    void HoldAtThisWrite() {
        HoldAt(holdPlace == HoldPlace::InsideAccess ? accesses - 1 : accesses, holdMicroseconds, holdPlace);
        heldAtPulseWrite = true;
    }
    void HoldProcess();
    uint64_t RandomStallSpan();
    HoldPlace RandomStallPlace();
    void NoteScheduledEvent();
    void InsertReplacement(uint64_t now);
    void ScheduleRemoval(uint64_t after) {
        ForgetScheduledEvent();
        swapPending = false;
        removalAtAccess = after >= kNever - accesses ? kNever : accesses + after;
    }
    void ForgetScheduledEvent() {
        scheduledEventDone = false;
        statusReadAfterScheduledEvent = false;
    }
    void ChangeFault(ProgrammerFault next);
    void EndPulse(uint64_t now);
    void RequestPulse(uint64_t now);
    void WatchPulse(uint8_t before, uint8_t after, uint64_t now);
    uint8_t LoopBack(uint64_t now) const;
    uint8_t Status(uint64_t now) const;

    VirtualClock& clock;
    uint16_t base;
    PromSocketModel socket;
    uint8_t data = 0;
    uint8_t control = 0;
    ProgrammerFault fault = ProgrammerFault::None;

    // Loop-back: wakes after data bit 4 rises, follows data bit 1 after a delay.
    uint64_t shiftRoseAt = 0;
    uint64_t serialInChangedAt = 0;
    bool serialInBefore = false;

    // The running pulse: the answer reads low from pulseStart until pulseEnd. It acts on the
    // part when it ends, with the lines and control of its request, if nothing disturbed it.
    bool pulsePending = false;
    uint64_t pulseStart = 0;
    uint64_t pulseEnd = 0;
    uint64_t pulseDueAt = kNever;   // pulseEnd while a pulse is pending
    uint8_t pulseLines = 0;
    uint8_t pulseControl = 0;
    bool pulseDisturbed = false;
    uint64_t pulseReleasedAt = kNever;

    uint64_t removalAtAccess = kNever;
    // A removal that puts another part in: the one given, or a blank one of the removed one's type.
    bool swapPending = false;
    std::optional<SimulatedProm> replacement;
    uint64_t faultAtAccess = kNever;
    ProgrammerFault pendingFault = ProgrammerFault::None;

    bool logEnabled = false;
    std::vector<RegisterWrite> log;
    uint64_t pulsesGiven = 0;
    uint64_t pulseRequests = 0;
    uint64_t pulsesBeforeScheduledEvent = 0;
    uint64_t poweredRequests = 0;
    uint64_t poweredRequestsBeforeScheduledEvent = 0;
    bool scheduledEventDone = false;
    bool statusReadAfterScheduledEvent = false;
    RefusedPulses refused;
    uint64_t accesses = 0;
    uint32_t accessNanoseconds = kMainboardAccessNanoseconds;

    // Holds of the process: the next one, and whether more follow at random.
    uint64_t holdAtAccess = kNever;
    uint64_t holdMicroseconds = 0;
    HoldPlace holdPlace = HoldPlace::BetweenAccesses;
    uint64_t heldMicroseconds = 0;
    // A hold tied to a pulse request: which one, and at which of its writes.
    uint64_t holdAtPoweredRequest = kNever;
    PulseWrite holdAtPulseWrite = PulseWrite::Request;
    bool holdAtNextRelease = false;
    bool heldAtPulseWrite = false;   // the hold due fell at a pulse's write
    bool stalling = false;
    std::mt19937_64 stallRandom;
};

void SimulatedProgrammer::State::HoldProcess() {
    clock.Advance(holdMicroseconds);
    heldMicroseconds += holdMicroseconds;
    holdAtAccess = kNever;
    holdAtPoweredRequest = kNever;
    holdAtNextRelease = false;
    const bool atPulseWrite = heldAtPulseWrite;
    heldAtPulseWrite = false;
    if (!stalling) {
        return;
    }
    // Now and then: somewhere in the next twenty thousand accesses, before the access or inside
    // it; every other time sooner, at the next pulse's request or release if one comes first,
    // the writes where a hold is hardest to see. After a hold there comes a quiet stretch longer
    // than any wait of the station, as the kernel's throttle of real-time processes runs them
    // most of a second between two of its holds: no later hold may show what that one hid.
    constexpr uint64_t kLongestStallGap = 20'000;
    constexpr uint64_t kQuietAfterPulseHold = 2'000'000;
    const uint64_t quiet = atPulseWrite ? kQuietAfterPulseHold : 0;
    const uint64_t next = accesses + 1 + quiet + stallRandom() % kLongestStallGap;
    HoldAt(next, RandomStallSpan(), RandomStallPlace());
    if (!atPulseWrite && stallRandom() % 2 == 0) {
        holdAtPoweredRequest = poweredRequests + 1;
        holdAtPulseWrite = stallRandom() % 2 == 0 ? PulseWrite::Request : PulseWrite::Release;
    }
}

uint64_t SimulatedProgrammer::State::RandomStallSpan() {
    return kShortestStallMicroseconds + stallRandom() % (kLongestStallMicroseconds - kShortestStallMicroseconds + 1);
}

HoldPlace SimulatedProgrammer::State::RandomStallPlace() {
    return stallRandom() % 2 == 0 ? HoldPlace::BetweenAccesses : HoldPlace::InsideAccess;
}

void SimulatedProgrammer::State::HandleDueEvents(uint64_t now) {
    if (now >= pulseDueAt) {
        EndPulse(now);
    }
    if (accesses >= removalAtAccess) {
        removalAtAccess = kNever;
        NoteScheduledEvent();
        socket.Remove();
        if (swapPending) {
            swapPending = false;
            InsertReplacement(now);
        }
    }
    if (accesses >= faultAtAccess) {
        faultAtAccess = kNever;
        NoteScheduledEvent();
        ChangeFault(pendingFault);
    }
}

void SimulatedProgrammer::State::NoteScheduledEvent() {
    pulsesBeforeScheduledEvent = pulsesGiven;
    poweredRequestsBeforeScheduledEvent = poweredRequests;
    scheduledEventDone = true;
}

void SimulatedProgrammer::State::InsertReplacement(uint64_t now) {
    if (replacement) {
        socket.Insert(*replacement, now);
    } else if (const SimulatedProm* removed = socket.Pulled()) {
        SimulatedProm blank;
        blank.type = removed->type;
        socket.Insert(blank, now);   // erased to its size
    }
    replacement.reset();
}

void SimulatedProgrammer::State::ChangeFault(ProgrammerFault next) {
    fault = next;
    if (fault != ProgrammerFault::EndlessPulse && pulsePending && pulseEnd == kNever) {
        pulseEnd = pulseStart + kPulseWidthMicroseconds;   // the stuck pulse lets go
        pulseDueAt = pulseEnd;
    }
}

void SimulatedProgrammer::State::EndPulse(uint64_t now) {
    pulsePending = false;
    pulseDueAt = kNever;
    if (!socket.TakesPulses(now)) {
        return;   // no part in programming mode: nothing to program, nothing to refuse
    }
    if (pulseDisturbed) {
        ++refused.disturbed;
        return;
    }
    if (GatedPulse(pulseControl) && pulseReleasedAt - pulseStart < timing::kGatedPulseHold) {
        ++refused.releasedEarly;
        return;
    }
    const bool sagging = fault == ProgrammerFault::FlatBattery;
    switch (socket.ApplyPulse(pulseLines, pulseControl, now, sagging)) {
    case PulseEffect::NoTarget:
        break;
    case PulseEffect::Acted:
        ++pulsesGiven;
        break;
    case PulseEffect::OverVoltage:
        ++refused.overVoltage;
        break;
    case PulseEffect::UnderVoltage:
        ++refused.underVoltage;
        break;
    case PulseEffect::WrongProfile:
        ++refused.wrongProfile;
        break;
    }
}

void SimulatedProgrammer::State::RequestPulse(uint64_t now) {
    ++pulseRequests;
    if (data & line::kSupply) {
        ++poweredRequests;
        if (poweredRequests == holdAtPoweredRequest) {
            holdAtPoweredRequest = kNever;
            if (holdAtPulseWrite == PulseWrite::Request) {
                HoldAtThisWrite();
            } else {
                holdAtNextRelease = true;
            }
        }
    }
    if (fault == ProgrammerFault::Absent || fault == ProgrammerFault::NoPulseAnswer) {
        return;
    }
    if (pulsePending) {
        return;   // the micro controller is still busy with the last pulse
    }
    if (!AnswersPulseUnder(control)) {
        return;
    }
    pulsePending = true;
    pulseStart = now + kPulseStartDelayMicroseconds;
    pulseEnd = fault == ProgrammerFault::EndlessPulse ? kNever : pulseStart + kPulseWidthMicroseconds;
    pulseDueAt = pulseEnd;
    pulseLines = data;
    pulseControl = control;
    pulseDisturbed = false;
    pulseReleasedAt = kNever;
}

// While a pulse runs only the programming level may move, and only upwards (its release).
void SimulatedProgrammer::State::WatchPulse(uint8_t before, uint8_t after, uint64_t now) {
    if (!pulsePending) {
        return;
    }
    if ((before ^ after) & ~line::kProgramLevel) {
        pulseDisturbed = true;
    }
    if ((after & ~before & line::kProgramLevel) && pulseReleasedAt == kNever) {
        pulseReleasedAt = now;
        if (now < pulseStart) {
            // Withdrawn before it began: the micro controller drops the request.
            pulsePending = false;
            pulseStart = 0;
            pulseEnd = 0;
            pulseDueAt = kNever;
        }
    }
}

uint8_t SimulatedProgrammer::State::LoopBack(uint64_t now) const {
    if (fault == ProgrammerFault::FlatBattery || now - shiftRoseAt < timing::kLoopBackWake) {
        return 0;
    }
    const bool serialIn = now - serialInChangedAt < timing::kLoopBackFollow ? serialInBefore
                                                                             : (data & line::kSerialIn) != 0;
    return serialIn ? 0 : kStatusDataOut;
}

uint8_t SimulatedProgrammer::State::Status(uint64_t now) const {
    if (fault == ProgrammerFault::Absent) {
        return kNothingThere;
    }
    uint8_t status = 0;
    if (now < pulseStart || now >= pulseEnd) {
        status |= kStatusPulseIdle;
    }
    status |= socket.Outputs(now);
    if (data & line::kShift) {
        // The loop-back answers whatever the part does, so a part held in reset cannot
        // spoil the presence check.
        status = static_cast<uint8_t>((status & ~kStatusDataOut) | LoopBack(now));
    }
    return status;
}

SimulatedProgrammer::SimulatedProgrammer(VirtualClock& clock, uint16_t portBase)
    : state(std::make_unique<State>(clock, portBase)) {}

SimulatedProgrammer::~SimulatedProgrammer() = default;

void SimulatedProgrammer::State::WriteRegister(uint16_t offset, uint8_t value, uint64_t now) {
    if (CutOff(fault)) [[unlikely]] {
        return;
    }
    if (logEnabled) {
        log.push_back({now, static_cast<uint8_t>(offset), value});
    }
    if (offset == 0) {
        const uint8_t before = data;
        if (before == value) {
            return;
        }
        data = value;
        if (value & ~before & line::kShift) {
            shiftRoseAt = now;
        }
        if ((before ^ value) & line::kSerialIn) {
            serialInChangedAt = now;
            serialInBefore = (before & line::kSerialIn) != 0;
        }
        WatchPulse(before, value, now);
        if (before & ~value & line::kProgramLevel) {
            RequestPulse(now);
        }
        if ((value & ~before & line::kProgramLevel) && holdAtNextRelease) {
            holdAtNextRelease = false;
            HoldAtThisWrite();
        }
        socket.OnLines(data, control, now);
    } else if (offset == 2) {
        if (control == value) {
            return;
        }
        if (pulsePending) {
            pulseDisturbed = true;
        }
        control = value;
        socket.OnLines(data, control, now);
    }
}

uint8_t SimulatedProgrammer::State::ReadRegister(uint16_t offset, uint64_t now) {
    if (offset == 1 && scheduledEventDone) {
        statusReadAfterScheduledEvent = true;
    }
    if (CutOff(fault)) [[unlikely]] {
        return fault == ProgrammerFault::Vanished ? kCardGone : kNothingThere;
    }
    switch (offset) {
    case 0:
        return data;
    case 1:
        return Status(now);
    default:
        return control;
    }
}

void SimulatedProgrammer::Write(uint16_t address, uint8_t value) {
    State& s = *state;
    const uint16_t offset = static_cast<uint16_t>(address - s.base);
    if (offset > 2) {
        return;   // no register of ours
    }
    s.WriteRegister(offset, value, s.BeginAccess());
    s.EndAccess();
}

uint8_t SimulatedProgrammer::Read(uint16_t address) {
    State& s = *state;
    const uint16_t offset = static_cast<uint16_t>(address - s.base);
    if (offset > 2) {
        return kNothingThere;
    }
    const uint8_t value = s.ReadRegister(offset, s.BeginAccess());
    s.EndAccess();
    return value;
}

bool SimulatedProgrammer::AccessLost() const {
    return state->fault == ProgrammerFault::PortLost;
}

std::string SimulatedProgrammer::LostAccessText() const {
    char base[8];
    std::snprintf(base, sizeof base, "0x%X", unsigned{state->base});
    return AccessLost() ? std::string("Lost access to the parallel port at ") + base + ": Input/output error" : "";
}

void SimulatedProgrammer::PlugInto(uint16_t portBase) {
    state->base = portBase;
}

uint16_t SimulatedProgrammer::PortBase() const {
    return state->base;
}

void SimulatedProgrammer::InsertPart(const SimulatedProm& part) {
    state->socket.Insert(part, state->clock.NowMicroseconds());
}

SimulatedProm BlankPart(const PromDevice& type) {
    SimulatedProm part;
    part.type = type;
    part.contents.assign(type.sizeBits / 8, 0xFF);
    return part;
}

void SimulatedProgrammer::InsertBlankPart(const PromDevice& type) {
    InsertPart(BlankPart(type));
}

void SimulatedProgrammer::RemovePart() {
    state->removalAtAccess = kNever;
    state->swapPending = false;
    state->socket.Remove();
}

void SimulatedProgrammer::RemovePartAfter(uint64_t accesses) {
    state->ScheduleRemoval(accesses);
}

void SimulatedProgrammer::SwapPartAfter(uint64_t accesses, std::optional<SimulatedProm> replacement) {
    state->ScheduleRemoval(accesses);
    state->swapPending = true;
    state->replacement = std::move(replacement);
}

const SimulatedProm* SimulatedProgrammer::PulledPart() const {
    return state->socket.Pulled();
}

const SimulatedProm* SimulatedProgrammer::Part() const {
    return state->socket.Part();
}

SimulatedProm* SimulatedProgrammer::Part() {
    return state->socket.Part();
}

void SimulatedProgrammer::SetFault(ProgrammerFault fault) {
    state->faultAtAccess = kNever;
    state->ChangeFault(fault);
}

void SimulatedProgrammer::SetFaultAfter(ProgrammerFault fault, uint64_t accesses) {
    state->ForgetScheduledEvent();
    const uint64_t done = state->accesses;
    state->pendingFault = fault;
    state->faultAtAccess = accesses >= kNever - done ? kNever : done + accesses;
}

void SimulatedProgrammer::ScheduleMishap(Mishap mishap, uint64_t accesses) {
    switch (mishap) {
    case Mishap::Absent:
        SetFaultAfter(ProgrammerFault::Absent, accesses);
        return;
    case Mishap::FlatBattery:
        SetFaultAfter(ProgrammerFault::FlatBattery, accesses);
        return;
    case Mishap::NoPulseAnswer:
        SetFaultAfter(ProgrammerFault::NoPulseAnswer, accesses);
        return;
    case Mishap::EndlessPulse:
        SetFaultAfter(ProgrammerFault::EndlessPulse, accesses);
        return;
    case Mishap::PortLost:
        SetFaultAfter(ProgrammerFault::PortLost, accesses);
        return;
    case Mishap::Vanished:
        SetFaultAfter(ProgrammerFault::Vanished, accesses);
        return;
    case Mishap::PartPulled:
        RemovePartAfter(accesses);
        return;
    case Mishap::PartSwapped:
        SwapPartAfter(accesses);
        return;
    case Mishap::Stall:
        StallFrom(accesses, accesses);
        return;
    }
}

void SimulatedProgrammer::HoldProcessAfter(uint64_t accesses, uint64_t microseconds, HoldPlace place) {
    State& s = *state;
    s.stalling = false;
    s.holdAtPoweredRequest = kNever;
    s.holdAtNextRelease = false;
    s.heldAtPulseWrite = false;
    s.HoldAt(accesses >= kNever - s.accesses ? kNever : s.accesses + accesses, microseconds, place);
}

void SimulatedProgrammer::HoldProcessAtPulse(uint64_t request, PulseWrite write, uint64_t microseconds,
                                             HoldPlace place) {
    State& s = *state;
    HoldProcessAfter(kNever, microseconds, place);
    s.holdAtPoweredRequest = s.poweredRequests + request;
    s.holdAtPulseWrite = write;
}

void SimulatedProgrammer::StallFrom(uint64_t accesses, uint64_t seed) {
    State& s = *state;
    s.stallRandom.seed(seed);
    const uint64_t span = s.RandomStallSpan();
    HoldProcessAfter(accesses, span, s.RandomStallPlace());
    s.stalling = true;
}

void SimulatedProgrammer::SetAccessNanoseconds(uint32_t nanoseconds) {
    state->accessNanoseconds = nanoseconds;
}

uint64_t SimulatedProgrammer::HeldMicroseconds() const {
    return state->heldMicroseconds;
}

const char* MishapName(Mishap mishap) {
    switch (mishap) {
    case Mishap::Absent:
        return "absent";
    case Mishap::FlatBattery:
        return "flat-battery";
    case Mishap::NoPulseAnswer:
        return "no-pulse";
    case Mishap::EndlessPulse:
        return "endless-pulse";
    case Mishap::PortLost:
        return "port-lost";
    case Mishap::Vanished:
        return "vanished";
    case Mishap::PartPulled:
        return "pulled";
    case Mishap::PartSwapped:
        return "swapped";
    case Mishap::Stall:
        return "stall";
    }
    return "";
}

void SimulatedProgrammer::SetWriteLogEnabled(bool enabled) {
    state->logEnabled = enabled;
}

const std::vector<SimulatedProgrammer::RegisterWrite>& SimulatedProgrammer::WriteLog() const {
    return state->log;
}

void SimulatedProgrammer::ClearWriteLog() {
    state->log.clear();
}

const std::vector<int>& SimulatedProgrammer::PowerModeHistory() const {
    return state->socket.ModeHistory();
}

uint64_t SimulatedProgrammer::PulsesGiven() const {
    return state->pulsesGiven;
}

const RefusedPulses& SimulatedProgrammer::Refused() const {
    return state->refused;
}

uint64_t SimulatedProgrammer::PulseRequests() const {
    return state->pulseRequests;
}

uint64_t SimulatedProgrammer::PulsesGivenBeforeScheduledEvent() const {
    return state->pulsesBeforeScheduledEvent;
}

uint64_t SimulatedProgrammer::PoweredPulseRequestsBeforeScheduledEvent() const {
    return state->poweredRequestsBeforeScheduledEvent;
}

uint64_t SimulatedProgrammer::PoweredPulseRequests() const {
    return state->poweredRequests;
}

bool SimulatedProgrammer::StatusReadAfterScheduledEvent() const {
    return state->statusReadAfterScheduledEvent;
}

uint64_t SimulatedProgrammer::RegisterAccesses() const {
    return state->accesses;
}

}  // namespace sim
