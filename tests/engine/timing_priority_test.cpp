// The Programmer holds the port's timing priority raised over every register access of a
// timing-critical operation, and gives it back when the operation ends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/station_port.h"
#include "engine/programmer.h"
#include "fake_priority_calls.h"
#include "port_access.h"
#include "station/simulated_station.h"

namespace {

using Operation = std::pair<const char*, std::function<void(Programmer&)>>;

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"identify", [](Programmer& p) { p.Identify(true); }},
        {"blank check", [](Programmer& p) { p.BlankCheck(); }},
        {"read", [](Programmer& p) { p.ReadPart(); }},
        {"check before programming", [](Programmer& p) { ProgramConflicts conflicts; p.CheckPartTakesBuffer(conflicts); }},
        {"program and verify", [](Programmer& p) { uint16_t progress = 0; p.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0); }},
        {"verify", [](Programmer& p) { uint16_t progress = 0; p.VerifyDevice(&progress, p.buffer.get()); }},
    };
    return operations;
}

class TimingPriorityTest : public testing::TestWithParam<PortAccess> {};

TEST_P(TimingPriorityTest, RaisedOverEveryAccessOfAnOperationAndDroppedAtItsEnd) {
    sim::SimulatedStation station;
    FakeTimingPriority fake;
    std::vector<uint64_t> accessesAtChanges;
    fake.calls.onChange = [&] { accessesAtChanges.push_back(station.programmer.RegisterAccesses()); };
    Programmer programmer(PlatformVersionOf(GetParam()), &station.programmer, 888, &fake.priority);
    station.programmer.InsertBlankPart(*programmer.FindByName("XC1718L"));
    ASSERT_TRUE(programmer.Identify(true));
    programmer.buffer[0] = 0x5A;

    for (const auto& [name, run] : Operations()) {
        const int asked = fake.calls.schedulingAsked;
        const uint64_t before = station.programmer.RegisterAccesses();
        accessesAtChanges.clear();
        run(programmer);
        EXPECT_EQ(fake.calls.schedulingAsked, asked + 1) << name;
        EXPECT_EQ(fake.calls.lockAsked, asked + 1) << name;
        EXPECT_GT(station.programmer.RegisterAccesses(), before) << name;
        ASSERT_EQ(accessesAtChanges.size(), 4u) << name << ": raised and dropped once";
        EXPECT_EQ(accessesAtChanges.front(), before) << name << ": raised after its first access";
        EXPECT_EQ(accessesAtChanges.back(), station.programmer.RegisterAccesses())
            << name << ": dropped before its last access";
        EXPECT_FALSE(fake.calls.scheduled || fake.calls.locked) << name;
    }
    EXPECT_EQ(programmer.failureText, "");
    EXPECT_TRUE(fake.told.empty());
}

TEST(TimingPriorityChoice, NeitherTheSimulatorNorThePortDriverProgramRaisesTheCallers) {
    {
        const sim::SimulatedStation simulated;
        EXPECT_EQ(simulated.port->Priority(), nullptr);
    }
    driver::PortChoice real;
    real.kind = driver::PortKind::Hardware;
    real.base = 0x1234;   // no machine has a port there: nothing is claimed
    std::string error;
    const std::unique_ptr<driver::StationPort> port = driver::OpenStationPort(real, error);
    ASSERT_NE(port, nullptr) << error;
    EXPECT_EQ(port->Priority(), nullptr) << "the port driver keeps the timing in a process of its own";
}

INSTANTIATE_TEST_SUITE_P(BothModes, TimingPriorityTest, testing::Values(PortAccess::Direct, PortAccess::Driver),
                         PortAccessName);

}  // namespace
