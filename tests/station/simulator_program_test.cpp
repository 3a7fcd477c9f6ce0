// The simulator inside its port-driver program, reached as a real port's driver is: runs that go
// through it, the operator's controls on the way, the program killed at any request, and its
// caller killed in the middle of a program run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "catalog_type.h"
#include "driver/station_port.h"
#include "engine/programmer.h"
#include "protocol/port_driver_protocol.h"
#include "random_image.h"
#include "sim/simulated_programmer.h"
#include "station/simulator_process.h"

namespace {

constexpr uint16_t kBase = 0x378;

enum class Operation { Read, Verify, Program };

// The simulator's program behind a counter of its requests and of their "go on?" questions, which
// kills (SIGKILL) the program, or the caller itself, when the chosen one comes: a request before
// it is sent, a question before it is answered.
class KillingDriver final : public driver::PortDriverBackend {
public:
    explicit KillingDriver(std::shared_ptr<sim::SimulatorProcess> process) : process(std::move(process)) {}

    void OpenPort() override { process->OpenPort(); }
    void Unload() override { process->Unload(); }
    const std::string& PortError() const override { return process->PortError(); }
    bool Handle(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                uint32_t* bytesReturned, const platform::RequestWatch& watch) override {
        if (++requests == killAtRequest) {
            Kill();
        }
        const platform::RequestWatch counting = [&] {
            if (++questions == killAtQuestion) {
                Kill();
            }
            return !watch || watch();
        };
        return process->Handle(code, in, inSize, out, outSize, bytesReturned, counting);
    }
    void Kill() {
        const pid_t victim = killCaller ? ::getpid() : process->ProgramProcess();
        killed = victim > 0 && ::kill(victim, SIGKILL) == 0;   // never kill(-1): every process of ours
    }

    std::shared_ptr<sim::SimulatorProcess> process;
    uint64_t requests = 0;
    uint64_t questions = 0;
    uint64_t killAtRequest = 0;    // 0: never
    uint64_t killAtQuestion = 0;   // 0: never
    bool killCaller = false;
    bool killed = false;
};

class SimulatorProgramTest : public ::testing::Test {
protected:
    SimulatorProgramTest() {
        platform::SetProcessClock(&process->Clock());
        driver::PortChoice choice;
        choice.kind = driver::PortKind::Simulated;
        choice.simulatorProgram = killing;
        std::string error;
        port = driver::OpenStationPort(choice, error);
    }
    ~SimulatorProgramTest() override {
        programmer.reset();
        port.reset();
        platform::SetProcessClock(nullptr);
    }

    // A Programmer in driver mode on the program, with `part` in the socket, identified.
    void Open(const sim::SimulatedProm& part) {
        process->Control().InsertPart(part);   // a program killed before is started again
        ASSERT_EQ(port->DriverProblem(), "");
        programmer = std::make_unique<Programmer>(port->PlatformVersion(), port->DirectPort(), kBase);
        ASSERT_TRUE(programmer->Identify(true)) << programmer->failureText;
        std::copy(image.begin(), image.end(), programmer->buffer.get());
    }
    static sim::SimulatedProm Part(const std::vector<uint8_t>& contents) {
        sim::SimulatedProm part;
        part.type = CatalogType("XC17256E");
        part.contents = contents;
        return part;
    }
    bool Run(Operation operation) {
        uint16_t progress = 0;
        switch (operation) {
        case Operation::Read:
            programmer->ReadPart();
            return programmer->failureText.empty();
        case Operation::Verify:
            return programmer->VerifyDevice(&progress, programmer->buffer.get()) == 0 && progress == 100;
        case Operation::Program:
            return programmer->ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0) == 0 && progress == 100;
        }
        return false;
    }

    const std::vector<uint8_t> image = RandomImage(CatalogType("XC17256E").sizeBits / 8, 7);
    const std::vector<uint8_t> erased = std::vector<uint8_t>(image.size(), 0xFF);
    std::shared_ptr<sim::SimulatorProcess> process = std::make_shared<sim::SimulatorProcess>(kBase);
    std::shared_ptr<KillingDriver> killing = std::make_shared<KillingDriver>(process);
    std::unique_ptr<driver::StationPort> port;
    std::unique_ptr<Programmer> programmer;
};

TEST_F(SimulatorProgramTest, ProgramsThroughTheProgramAndTheControlsSeeAndChangeItsSocket) {
    Open(Part(erased));
    ASSERT_TRUE(Run(Operation::Program)) << programmer->failureText;
    EXPECT_EQ(process->Control().PartInSocket()->contents, image);
    EXPECT_TRUE(Run(Operation::Verify)) << programmer->failureText;
    // A part pulled by the operator's control in the middle of a read is the read's failure.
    process->Control().ScheduleMishap(sim::Mishap::PartPulled, 5'000);
    EXPECT_FALSE(Run(Operation::Read));
    EXPECT_FALSE(process->Control().PartInSocket());
    EXPECT_GT(process->Clock().NowMicroseconds(), 1'000'000u) << "the program's time is this process's";
    // A part given without contents goes in blank, as the socket takes it.
    process->Control().InsertPart(Part({}));
    EXPECT_EQ(process->Control().PartInSocket()->contents, erased);
}

// Each operation with the program killed at spread requests and at spread "go on?" questions
// inside them (a request that runs past 50 ms asks): never a success, always the port driver
// named as what stopped.
TEST_F(SimulatorProgramTest, AProgramKilledAtAnyRequestIsAPortLostNeverASuccess) {
    for (const Operation operation : {Operation::Read, Operation::Verify, Operation::Program}) {
        const sim::SimulatedProm part = Part(operation == Operation::Program ? erased : image);
        Open(part);
        const uint64_t requestsBefore = killing->requests;
        const uint64_t questionsBefore = killing->questions;
        ASSERT_TRUE(Run(operation)) << programmer->failureText;
        const uint64_t requests = killing->requests - requestsBefore;
        const uint64_t questions = killing->questions - questionsBefore;
        ASSERT_GT(requests, 2u);
        EXPECT_TRUE(operation != Operation::Program || questions > 2) << "a program run asks to go on";
        for (const bool inside : {false, true}) {
            const uint64_t count = inside ? questions : requests;
            for (uint64_t at = 1; at <= count; at += std::max<uint64_t>(1, count / 4)) {
                SCOPED_TRACE("operation " + std::to_string(static_cast<int>(operation)) + (inside ? ", question " : ", request ") +
                             std::to_string(at));
                Open(part);
                killing->killed = false;
                (inside ? killing->killAtQuestion : killing->killAtRequest) =
                    (inside ? killing->questions : killing->requests) + at;
                EXPECT_FALSE(Run(operation));
                EXPECT_TRUE(killing->killed);
                std::string error;
                EXPECT_FALSE(process->Control().SaveChipFile("/nonexistent/part.chip", error));
                EXPECT_NE(error.find("not written: the simulator's port driver stopped"), std::string::npos) << error;
                EXPECT_NE(programmer->EndedText().find("the port driver stopped (killed by SIGKILL)"), std::string::npos)
                    << programmer->EndedText() << " / " << programmer->failureText;
                killing->killAtQuestion = killing->killAtRequest = 0;
            }
        }
    }
}

// The caller killed in the middle of a program run: the program switches the socket off and the
// chip file keeps exactly the words programmed before, the first ones of the image.
TEST(SimulatorProgramCallerTest, ACallerKilledMidProgramLeavesTheChipFileWithTheWordsProgrammed) {
    const std::string chipFile =
        (std::filesystem::temp_directory_path() / ("caller_killed_" + std::to_string(::getpid()) + ".chip")).string();
    const PromDevice& type = CatalogType("XC17128E");
    const std::vector<uint8_t> image = RandomImage(type.sizeBits / 8, 11);
    // The program, orphaned, is ours to wait for.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t caller = ::fork();
    if (caller == 0) {
        auto process = std::make_shared<sim::SimulatorProcess>(kBase);
        auto killing = std::make_shared<KillingDriver>(process);
        platform::SetProcessClock(&process->Clock());
        driver::PortChoice choice;
        choice.kind = driver::PortKind::Simulated;
        choice.simulatorProgram = killing;
        std::string error;
        const auto port = driver::OpenStationPort(choice, error);
        process->Control().InsertBlankPart(type);
        process->Control().BelongsToChipFile(chipFile);
        Programmer programmer(port->PlatformVersion(), port->DirectPort(), kBase);
        if (!programmer.Identify(true)) {
            ::_exit(2);
        }
        std::copy(image.begin(), image.end(), programmer.buffer.get());
        killing->killCaller = true;
        killing->killAtQuestion = killing->questions + 10;
        uint16_t progress = 0;
        programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0);
        ::_exit(1);   // not reached: the run is killed in the middle
    }
    int status = 0;
    ASSERT_EQ(::waitpid(caller, &status, 0), caller);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    while (::waitpid(-1, nullptr, 0) > 0) {
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);

    sim::SimulatedProm kept;
    std::string error;
    ASSERT_TRUE(sim::LoadChipFile(chipFile, kept, error)) << error;
    std::filesystem::remove(chipFile);
    const auto firstOther = std::mismatch(kept.contents.begin(), kept.contents.end(), image.begin()).first;
    EXPECT_GT(firstOther - kept.contents.begin(), 0) << "words were programmed before the kill";
    EXPECT_NE(firstOther, kept.contents.end()) << "the run was killed before its end";
    EXPECT_TRUE(std::all_of(firstOther, kept.contents.end(), [](uint8_t byte) { return byte == 0xFF; }))
        << "past the words programmed, the part is erased";
}

}  // namespace
