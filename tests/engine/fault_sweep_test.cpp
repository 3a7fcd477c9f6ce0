// A programmer fault at any moment of any operation: for each operation, mode, type and image
// (data at both ends, or only in the first eighth with the tail erased), a clean run counts the
// operation's register accesses A, then each fault starts at evenly spaced and at seeded random
// points in [0, A). Every run must end, report success only when the result is right for the part
// in the socket at the end (for one changed after the operation's last look at the socket, the
// part then) and no fault that hides the part struck before that last look, leave the socket
// off, keep the buffer, and ask for no pulse once the fault has struck beyond the word it struck
// in and the presence check that names a failure. The operating system stalling the process
// (between two accesses or inside one, after it took effect), and a port faster than a
// microsecond an access, change nothing: the run ends exactly as the clean one.
//
// PROM_FAULT_SWEEP_POINTS sets the evenly spaced points per fault (as many random ones are
// added); the test command uses a few, scripts/fault-sweep.sh runs 32 + 32.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalog_type.h"
#include "engine/programmer.h"
#include "platform/platform_value.h"
#include "random_image.h"
#include "station/simulated_station.h"
#include "port_access.h"

namespace {

enum class Operation { Identify, BlankCheck, Read, Verify, Program, ProgramWithOptions, OptionBits };
using Fault = sim::Mishap;
// What the part holds: data at both ends and erased between, or data in its first eighth only.
// An erased tail is what a missing part reads as.
enum class Image { BothEnds, ErasedTail };

constexpr Operation kOperations[] = {Operation::Identify, Operation::BlankCheck,         Operation::Read,
                                     Operation::Verify,   Operation::ProgramWithOptions, Operation::Program,
                                     Operation::OptionBits};

const char* Name(Operation operation) {
    static const char* const kNames[] = {"identify", "blank check", "read", "verify", "program",
                                         "program with options", "option bits"};
    return kNames[static_cast<int>(operation)];
}
const char* Name(Image image) {
    return image == Image::BothEnds ? "both ends" : "erased tail";
}

// Faults after which the part cannot be read at all: whatever the station read after them is the
// fault's, never the part's.
bool HidesThePart(Fault fault) {
    return fault == Fault::Absent || fault == Fault::PartPulled || fault == Fault::PortLost || fault == Fault::Vanished;
}

// Faults that leave no access reaching the programmer, a power-off included.
bool CutsThePortOff(Fault fault) {
    return fault == Fault::PortLost || fault == Fault::Vanished;
}

bool Programs(Operation operation) {
    return operation == Operation::Program || operation == Operation::ProgramWithOptions ||
           operation == Operation::OptionBits;
}

// Time an operation may take beyond its clean run once a fault struck: the pulse and power
// waits of one word or option bit; identification may also run the rest of its probe list
// (the time it takes on an empty socket).
constexpr uint64_t kAllowanceMicroseconds = 10'000'000;

struct Figures {
    uint64_t runs = 0;
    uint64_t falseSuccesses = 0;
    uint64_t falseFailures = 0;   // stalled runs that did not end as the clean run
    uint64_t notEnded = 0;
    uint64_t leftPowered = 0;
    uint64_t failures = 0;
    void Add(const Figures& other) {
        runs += other.runs;
        falseSuccesses += other.falseSuccesses;
        falseFailures += other.falseFailures;
        notEnded += other.notEnded;
        leftPowered += other.leftPowered;
        failures += other.failures;
    }
};

Figures& Totals() {
    static Figures totals;
    return totals;
}

// Printed once every sweep of the run has ended.
class TotalsPrinter final : public testing::Environment {
public:
    void TearDown() override {
        const Figures& t = Totals();
        if (t.runs > 0) {
            std::printf("fault sweep, all: %llu runs, %llu failed as they should, %llu false successes, "
                        "%llu false failures, %llu did not end, %llu left powered\n",
                        static_cast<unsigned long long>(t.runs), static_cast<unsigned long long>(t.failures),
                        static_cast<unsigned long long>(t.falseSuccesses),
                        static_cast<unsigned long long>(t.falseFailures),
                        static_cast<unsigned long long>(t.notEnded), static_cast<unsigned long long>(t.leftPowered));
        }
    }
};
[[maybe_unused]] testing::Environment* const kTotalsPrinter = testing::AddGlobalTestEnvironment(new TotalsPrinter);

// Parts above a megabit take a good part of a second a run: the test command gives them one
// point of each kind per fault (and none under the sanitizers), the small ones three.
constexpr uint32_t kLargePartBits = 1u << 20;

uint32_t PointsPerFault(const PromDevice& type) {
    if (const char* text = std::getenv("PROM_FAULT_SWEEP_POINTS")) {
        return static_cast<uint32_t>(std::max(1L, std::strtol(text, nullptr, 10)));
    }
#if defined(__SANITIZE_ADDRESS__)
    return type.sizeBits > kLargePartBits ? 0 : 1;
#else
    return type.sizeBits > kLargePartBits ? 1 : 3;
#endif
}

// Data at both ends of the part and erased between (enough to tell any shift or loss, few
// pulses), or in its first eighth alone.
std::vector<uint8_t> SparseImage(uint32_t bytes, Image kind) {
    std::vector<uint8_t> image(bytes, 0xFF);
    const std::vector<uint8_t> data =
        RandomImage(kind == Image::BothEnds ? std::min<uint32_t>(bytes / 4, 512) : bytes / 8, 99);
    std::copy(data.begin(), data.end(), image.begin());
    if (kind == Image::BothEnds) {
        std::copy(data.begin(), data.end(), image.end() - static_cast<long>(data.size()));
    }
    return image;
}

uint32_t OptionRequest(const PromDevice& type) {
    return PROGRAM_RESET_LOW | (IsExtended(type) ? PROGRAM_EXPRESS_PARALLEL | PROGRAM_BUSY_PULLDOWN : 0);
}

// One run: a fresh station, the part the operation needs, identified (but for identification
// itself), then the operation with the fault scheduled from its start.
class SweepRun {
public:
    // `erased`: the part holds nothing, whatever the operation would like. Otherwise it holds
    // the image (a blank check of the erased-tail image looks at an erased part, so that a
    // "blank" can be right), or nothing when the operation programs it.
    SweepRun(PortAccess mode, const PromDevice& type, Operation operation, Image kind, bool erased = false)
        : programmer(mode == PortAccess::Direct ? platform::kDirectPortFamilyVersion : platform::kDriverFamilyVersion,
                     &station.programmer),
          operation(operation), image(SparseImage(type.sizeBits / 8, kind)) {
        sim::SimulatedProm part;
        part.type = type;
        part.contents = image;
        if (erased || operation == Operation::Program || operation == Operation::ProgramWithOptions ||
            (operation == Operation::BlankCheck && kind == Image::ErasedTail)) {
            part.contents.assign(image.size(), 0xFF);
        }
        station.programmer.InsertPart(part);
        if (operation != Operation::Identify) {
            ready = programmer.Identify(true);
            std::copy(image.begin(), image.end(), programmer.buffer.get());
        }
    }

    // Runs the operation; true when it reported success.
    bool Run(Fault fault, uint64_t afterAccesses) {
        station.programmer.ScheduleMishap(fault, afterAccesses);
        startAccesses = station.programmer.RegisterAccesses();
        startMicroseconds = station.clock.NowMicroseconds();
        const bool succeeded = RunOperation();
        accesses = station.programmer.RegisterAccesses() - startAccesses;
        elapsed = station.clock.NowMicroseconds() - startMicroseconds - station.programmer.HeldMicroseconds();
        return succeeded;
    }
    bool RunClean() { return Run(Fault::Absent, UINT64_MAX); }

    // Whether a reported success told the truth about the part: the result is right, and no fault
    // that hides the part struck before the operation's last look at it.
    bool SuccessRight(Fault fault) {
        const bool lookedAfterFault = station.programmer.StatusReadAfterScheduledEvent();
        if (HidesThePart(fault) && lookedAfterFault) {
            return false;
        }
        // A part changed after the operation's last look at the socket is judged as it was then.
        const sim::SimulatedProm* changed = station.programmer.PulledPart();
        return fault == Fault::PartSwapped && changed && !lookedAfterFault ? ResultRight(*changed) : ResultRight();
    }
    // A part pulled after the operation's last look at it is judged as it was then.
    bool ResultRight() {
        return ResultRight(station.programmer.Part() ? *station.programmer.Part() : *station.programmer.PulledPart());
    }
    bool ResultRight(const sim::SimulatedProm& judged) {
        const sim::SimulatedProm* part = &judged;
        const PromDevice& type = part->type;
        switch (operation) {
        case Operation::Identify:
            return programmer.currentDevice && programmer.currentDevice->name == type.name &&
                   (programmer.resetPolarity == 0) == part->resetProgrammed;
        case Operation::BlankCheck:
            return std::all_of(part->contents.begin(), part->contents.end(), [](uint8_t b) { return b == 0xFF; });
        case Operation::Verify:
            return part->contents == image;
        case Operation::Read:
            return std::equal(part->contents.begin(), part->contents.end(), programmer.buffer.get());
        case Operation::Program:
            return part->contents == image;
        case Operation::ProgramWithOptions:
        case Operation::OptionBits:
            return part->contents == image && part->resetProgrammed &&
                   (!IsExtended(type) || (part->expressProgrammed && part->busyProgrammed));
        }
        return false;
    }
    bool BufferKept() const { return std::equal(image.begin(), image.end(), programmer.buffer.get()); }
    bool SocketOff() const {
        const std::vector<int>& modes = station.programmer.PowerModeHistory();
        return modes.empty() || modes.back() == 1;
    }
    // Pulses asked for once the fault struck, whether or not they could act.
    uint64_t PulseRequestsAfterFault() const {
        return station.programmer.PoweredPulseRequests() - station.programmer.PoweredPulseRequestsBeforeScheduledEvent();
    }

    sim::SimulatedStation station;
    Programmer programmer;
    Operation operation;
    std::vector<uint8_t> image;
    bool ready = true;
    uint64_t startAccesses = 0;
    uint64_t startMicroseconds = 0;
    uint64_t accesses = 0;
    uint64_t elapsed = 0;

private:
    bool RunOperation() {
        uint16_t progress = 0;
        switch (operation) {
        case Operation::Identify:
            return programmer.Identify(true);
        case Operation::BlankCheck:
            return programmer.BlankCheck() == 1;
        case Operation::Read:
            programmer.ReadPart();
            return programmer.failureText.empty();
        case Operation::Verify:
            return programmer.VerifyDevice(&progress, programmer.buffer.get()) == 0 && progress == 100;
        case Operation::Program:
        case Operation::ProgramWithOptions: {
            ProgramConflicts conflicts;
            if (!programmer.CheckPartTakesBuffer(conflicts)) {
                return false;
            }
            const uint32_t options =
                PROGRAM_ARRAY | (operation == Operation::ProgramWithOptions ? OptionRequest(*programmer.currentDevice) : 0);
            return programmer.ProgramDevice(&progress, options, 0, 0) == 0 && progress == 100;
        }
        case Operation::OptionBits:
            return programmer.ProgramDevice(&progress, OptionRequest(*programmer.currentDevice), 0, 0) == 0;
        }
        return false;
    }
};

// The fault points: `count` evenly spaced in [0, accesses), and as many drawn with a fixed seed.
std::vector<uint64_t> FaultPoints(uint64_t accesses, uint32_t count, uint32_t seed) {
    std::vector<uint64_t> points;
    std::mt19937_64 random(seed);
    for (uint32_t i = 0; i < count; ++i) {
        points.push_back(accesses * i / count);
        points.push_back(random() % std::max<uint64_t>(accesses, 1));
    }
    return points;
}

class FaultSweep : public testing::TestWithParam<std::tuple<PortAccess, const char*>> {};

TEST_P(FaultSweep, EveryOperationFailsSafelyAtEveryPoint) {
    const auto [mode, typeName] = GetParam();
    const PromDevice& type = CatalogType(typeName);
    const uint32_t points = PointsPerFault(type);
    if (points == 0) {
        GTEST_SKIP() << "too slow under the sanitizers; the plain build sweeps it";
    }
    Figures figures;
    uint64_t probeListMicroseconds = 0;
    {
        SweepRun empty(mode, type, Operation::Identify, Image::BothEnds);
        empty.station.programmer.RemovePart();
        empty.RunClean();
        probeListMicroseconds = empty.elapsed;
    }
    for (const Image kind : {Image::BothEnds, Image::ErasedTail}) {
        for (const Operation operation : kOperations) {
            SCOPED_TRACE(std::string(Name(operation)) + ", " + Name(kind));
            SweepRun clean(mode, type, operation, kind);
            ASSERT_TRUE(clean.ready);
            const bool cleanSucceeded = clean.RunClean();
            EXPECT_EQ(cleanSucceeded, clean.ResultRight()) << "the clean run's verdict";
            // A blank check ends at the first programmed byte, but one that sees only ones (as a
            // fault shows them) looks at the whole array.
            uint64_t longestClean = clean.elapsed;
            if (operation == Operation::BlankCheck) {
                SweepRun erased(mode, type, operation, kind, true);
                erased.RunClean();
                longestClean = std::max(longestClean, erased.elapsed);
            }
            const auto expectCleanEnding = [&](const SweepRun& run, bool succeeded) {
                EXPECT_EQ(succeeded, cleanSucceeded);
                EXPECT_EQ(run.programmer.failureText, clean.programmer.failureText);
                EXPECT_TRUE(run.BufferKept() || operation == Operation::Identify || operation == Operation::Read);
                EXPECT_TRUE(run.SocketOff());
            };
            {
                SCOPED_TRACE("a PCI Express card's port");
                SweepRun fast(mode, type, operation, kind);
                fast.station.programmer.SetAccessNanoseconds(sim::SimulatedProgrammer::kExpressCardAccessNanoseconds);
                expectCleanEnding(fast, fast.RunClean());
            }
            for (const Fault fault : sim::kEveryMishap) {
                for (const uint64_t point : FaultPoints(clean.accesses, points, 7)) {
                    SCOPED_TRACE(std::string(sim::MishapName(fault)) + " after " + std::to_string(point));
                    SweepRun run(mode, type, operation, kind);
                    ASSERT_TRUE(run.ready);
                    const bool succeeded = run.Run(fault, point);
                    ++figures.runs;
                    if (fault == Fault::Stall) {
                        if (succeeded != cleanSucceeded || run.programmer.failureText != clean.programmer.failureText) {
                            ++figures.falseFailures;
                        }
                        figures.leftPowered += run.SocketOff() ? 0 : 1;
                        expectCleanEnding(run, succeeded);
                        EXPECT_EQ(run.ResultRight(), clean.ResultRight());
                        continue;
                    }
                    const uint64_t allowance =
                        kAllowanceMicroseconds + (operation == Operation::Identify ? probeListMicroseconds : 0);
                    if (run.elapsed > longestClean + allowance) {
                        ++figures.notEnded;
                        ADD_FAILURE() << "took " << run.elapsed << " µs against " << clean.elapsed << " clean";
                    }
                    if (succeeded && !run.SuccessRight(fault)) {
                        ++figures.falseSuccesses;
                        ADD_FAILURE() << "reported success where the part does not hold what was asked, or was not "
                                         "there to be looked at";
                    }
                    if (!succeeded) {
                        ++figures.failures;
                        if (operation != Operation::Identify && operation != Operation::BlankCheck) {
                            EXPECT_FALSE(run.programmer.failureText.empty());
                        }
                    }
                    if (!CutsThePortOff(fault) && !run.SocketOff()) {
                        ++figures.leftPowered;
                        ADD_FAILURE() << "socket left powered";
                    }
                    if (operation != Operation::Identify && operation != Operation::Read) {
                        EXPECT_TRUE(run.BufferKept());
                    }
                    // At most the retries of the word or option bit the fault struck in, and after
                    // a failure the presence check's pulse (which reaches no part in programming
                    // mode). A flat battery is the exception: its words still read back right after
                    // a second pulse, so programming rightly goes on until the margin verify finds
                    // the weak cells; so is a part pulled from a family without read-back, whose
                    // pulses go on until the margin verify, since the programmer cannot see it;
                    // and so is a part changed for another, which is programmed as any part the
                    // station finds in the socket.
                    const bool blindPulses =
                        fault == Fault::PartPulled && FamilyOf(type.idCode) == ProgrammingFamily::SinglePulse;
                    if (fault != Fault::FlatBattery && fault != Fault::PartSwapped && !blindPulses) {
                        EXPECT_LE(run.PulseRequestsAfterFault(), (Programs(operation) ? 3u : 0u) + (succeeded ? 0u : 1u));
                    }
                }
            }
        }
    }
    std::printf("fault sweep, %s %s: %llu runs (2 images x 7 operations x %zu faults x %u points), %llu false "
                "successes, %llu false failures, %llu did not end, %llu left powered\n",
                typeName, mode == PortAccess::Direct ? "direct" : "driver", static_cast<unsigned long long>(figures.runs),
                std::size(sim::kEveryMishap), 2 * points, static_cast<unsigned long long>(figures.falseSuccesses),
                static_cast<unsigned long long>(figures.falseFailures),
                static_cast<unsigned long long>(figures.notEnded), static_cast<unsigned long long>(figures.leftPowered));
    Totals().Add(figures);
}

INSTANTIATE_TEST_SUITE_P(TypesAndModes, FaultSweep,
                         testing::Combine(testing::Values(PortAccess::Direct, PortAccess::Driver),
                                          testing::Values("XC1718L", "XC1765D", "XC17V04", "XC17V08")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == PortAccess::Direct ? "Direct_" : "Driver_") +
                                    std::get<1>(info.param);
                         });

}  // namespace
