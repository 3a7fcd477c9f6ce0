// The port driver in a process of its own: every end leaves the socket off and the port
// released, bad input is refused before anything reaches the port, and a stop arrives in time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <fstream>

#include "driver/port_driver_launch.h"
#include "driver/request_buffer.h"
#include "driver_process_harness.h"
#include "engine/status_line.h"

using namespace port_driver;
using namespace port_driver::socket;
using testing::HasSubstr;

namespace {

// Well into the programming of an XC1765D.
constexpr uint64_t kInTheMiddleOfTheProgram = 200'000;

class DriverProgram : public testing::TestWithParam<bool> {};

TEST_P(DriverProgram, ServesAWholeProgramConfinedAndEndsWithTheSocketOffAndThePortReleased) {
    const bool raw = GetParam();
    DriverProcessStation station;
    station.system.rawIo = raw;
    station.Install();
    // Claimed and switched off first; the registers granted for the port's own base alone;
    // real-time priority taken and every capability given up before the first request.
    EXPECT_EQ(station.events->Last(station.events->count), raw ? "C0B D02 P T K" : "C0B D02 S T K");
    station.Identify();
    EXPECT_EQ(station.Program(), 0) << station.programmer->failureText;
    if (raw) {
        EXPECT_EQ(station.events->permittedFrom, 0x378u);
        EXPECT_EQ(station.events->permittedCount, 3u);
        EXPECT_GT(station.events->rawAccesses, 700'000u);
    } else {
        EXPECT_EQ(station.events->rawAccesses, 0u);
    }
    station.programmer.reset();
    driver::RemovePortDriver(kDeviceName);
    // The driver's own end, then the caller's descriptor closed: its claim was given back already.
    EXPECT_EQ(station.events->Last(5), "C0B D02 R X X");
}

INSTANTIATE_TEST_SUITE_P(ThroughPpdevAndRaw, DriverProgram, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Raw" : "Ppdev"; });

TEST(DriverProcess, ACallerKilledInTheMiddleOfAProgramLeavesTheSocketOff) {
    DriverProcessStation station;
    station.system.confine = false;   // the trigger's kill is no call of the driver's
    station.kernel.trigger = [] { kill(getppid(), SIGKILL); };
    const pid_t caller = fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        station.Install();
        station.Identify();
        station.TriggerIn(kInTheMiddleOfTheProgram);
        station.Program();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(caller, &status, 0), caller);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the caller ended on its own";
    EXPECT_EQ(station.DriverEnd(), 0);
    EXPECT_EQ(station.events->Last(4), "C0B D02 R X");
    EXPECT_NE(station.events->Last(5).substr(0, 3), "C0B") << "it came with the socket connected";
}

struct DriverEnding {
    int signal;
    const char* text;
    int eventsAtTheEnd;
    const char* lastEvents;   // its own handler's power-off first, where one runs
};

class DriverKilled : public testing::TestWithParam<DriverEnding> {};

TEST_P(DriverKilled, InTheMiddleOfAProgramIsAPortLostAndTheCallerSwitchesTheSocketOff) {
    DriverProcessStation station;
    station.system.confine = false;
    const int signal = GetParam().signal;
    station.kernel.trigger = [signal] { raise(signal); };
    station.Install();
    station.Identify();
    station.TriggerIn(kInTheMiddleOfTheProgram);
    EXPECT_NE(station.Program(), 0);
    EXPECT_THAT(station.programmer->failureText, HasSubstr(GetParam().text));
    EXPECT_TRUE(station.programmer->link.AccessLost());
    EXPECT_EQ(station.events->Last(GetParam().eventsAtTheEnd), GetParam().lastEvents);
}

INSTANTIATE_TEST_SUITE_P(
    BySignal, DriverKilled,
    testing::Values(DriverEnding{SIGKILL, "the port driver stopped (killed by SIGKILL)", 4, "C0B D02 R X"},
                    DriverEnding{SIGTERM, "the port driver stopped (killed by SIGTERM)", 6, "C0B D02 C0B D02 R X"}),
    [](const testing::TestParamInfo<DriverEnding>& info) { return info.param.signal == SIGKILL ? "Kill" : "Term"; });

// A stop asked at a repaint, and when it came.
class StopAtRepaint final : public StatusLineWindow {
public:
    StopAtRepaint(DriverProcessStation& station, uint64_t at)
        : programmer(*station.programmer), clock(*station.clock), events(*station.events), at(at) {
        SetStatusLineWindow(this);
    }
    ~StopAtRepaint() override { SetStatusLineWindow(nullptr); }
    void SetStatusLineVisible(bool) override {}
    void SetStatusLineText(const std::string&) override {}
    void SetStatusLineProgress(int) override {}
    void RepaintStatusLine() override {
        if (!programmer.stopRequested && clock.NowMicroseconds() >= at) {
            events.stopAt = clock.NowMicroseconds();
            programmer.stopRequested = true;
        }
    }

    Programmer& programmer;
    sim::VirtualClock& clock;
    SharedEvents& events;
    const uint64_t at;
};

TEST(DriverProcess, AStopReachesTheDriverInTheMiddleOfARequestWithinAQuarterOfASecond) {
    // A program chunk of the largest part runs some 13 s.
    DriverProcessStation station("XC17V16");
    station.Install();
    station.Identify();
    const uint64_t stopDue = station.clock->NowMicroseconds() + 4'000'000;
    const StopAtRepaint stop(station, stopDue);
    EXPECT_NE(station.Program(), 0);
    const SharedEvents& events = *station.events;
    ASSERT_GT(events.stopAt, 0u);
    // The window repainted within the request, and its stop reached the driver there.
    EXPECT_LE(events.stopAt - stopDue, 300'000u);
    EXPECT_THAT(station.programmer->failureText, HasSubstr("words were programmed"));
    EXPECT_GT(events.offAt, events.stopAt);
    EXPECT_LE(events.offAt - events.stopAt, 250'000u);
}

// A session opened by hand on the driver's socket, for what the station never sends.
class RawSession {
public:
    RawSession(DriverProcessStation& station, uint16_t base) {
        std::string error;
        buffer = driver::SharedRequestBuffer::Create(error);
        int ends[2];
        socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends);
        socket = ends[0];
        station.Launch(ends[1]);
        close(ends[1]);
        const int port = ::open(station.tree.Node("parport0").c_str(), O_RDWR | O_CLOEXEC);
        const int handed[] = {port, buffer->Descriptor()};
        driver::SendMessage(socket, {kTakePort, {base, 0, 0}, {}}, handed, 2);
        close(port);
        driver::ReceiveMessage(socket, taken);
    }
    ~RawSession() { close(socket); }

    // The message after `request`; `sendRaw` bytes instead when given.
    driver::SocketMessage Send(const driver::SocketMessage& request, const std::string& sendRaw = "") {
        if (sendRaw.empty()) {
            driver::SendMessage(socket, request);
        } else {
            ::send(socket, sendRaw.data(), sendRaw.size(), 0);
        }
        driver::SocketMessage answer;
        driver::ReceiveMessage(socket, answer);
        return answer;
    }
    bool Closed() {
        driver::SocketMessage after;
        return driver::ReceiveMessage(socket, after) == driver::Received::Closed;
    }

    std::unique_ptr<driver::SharedRequestBuffer> buffer;
    int socket = -1;
    driver::SocketMessage taken;
};

struct BadInput {
    const char* name;
    driver::SocketMessage request;
    const char* sendRaw;
    const char* refusal;
};

const BadInput kBadInput[] = {
    {"Garbage", {}, "ten bytes!", "the port driver received a message that is not a request"},
    {"AnswerForNoQuestion", {kGoOnAnswer, {1, 0, 0}, {}}, "", "the port driver received a message that is not a request"},
    {"UnknownRequest", {kRequest, {0x12345678, 10, 100}, {}}, "", "the port driver does not know the request 0x12345678"},
    {"LargerThanTheBuffer", {kRequest, {kReadChunk, 10, kRequestBufferSize + 1}, {}}, "",
     "the request 0x9C4A6470 of 4194305 bytes is larger than the port driver's buffer of 4194304 bytes"},
    {"AnotherPortsBase", {kRequest, {kSetPortBase, 4, 4}, {}}, "",
     "the port driver holds the port at 0x378 alone, not the one at 0x278"},
    {"SetBaseWithoutABase", {kRequest, {kSetPortBase, 2, 4}, {}}, "",
     "a set-base request of 2 bytes with room for 4 has no base or no room for its answer"},
};

class DriverBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(DriverBadInput, IsRefusedWithASentenceAndEndsTheDriverWithNothingButThePowerOffWritten) {
    DriverProcessStation station;
    station.system.rawIo = true;
    RawSession session(station, 0x378);
    ASSERT_EQ(session.taken.kind, kPortTaken);
    Put32(session.buffer->Data(), 0x278);
    const driver::SocketMessage answer = session.Send(GetParam().request, GetParam().sendRaw);
    EXPECT_EQ(answer.kind, kRequestRefused);
    EXPECT_EQ(answer.text, GetParam().refusal);
    EXPECT_TRUE(session.Closed());
    EXPECT_EQ(station.DriverEnd(), 1);
    EXPECT_EQ(station.events->rawAccesses, 0u);
    EXPECT_TRUE(station.events->OnlyPowerOffWrites());
    EXPECT_EQ(station.events->Last(4), "C0B D02 R X");
}

INSTANTIATE_TEST_SUITE_P(Each, DriverBadInput, testing::ValuesIn(kBadInput),
                         [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST(DriverProcess, RefusesABaseThatIsNotThePortsOwnBeforeItClaimsAnything) {
    DriverProcessStation station;
    station.system.rawIo = true;
    RawSession session(station, 0x278);
    EXPECT_EQ(session.taken.kind, kPortRefused);
    EXPECT_EQ(session.taken.fields[0], kBaseRefused);
    EXPECT_EQ(session.taken.text, "/dev/parport0 is the port at 0x378, not at 0x278");
    EXPECT_EQ(station.DriverEnd(), 1);
    EXPECT_EQ(station.events->Last(station.events->count), "X");
}

TEST(DriverProcess, AUsbBridgesPortIsServedThroughPpdevEvenWithTheRawCapability) {
    DriverProcessStation station("XC1765D", "0\t0\n");
    station.system.rawIo = true;
    RawSession session(station, 0);
    EXPECT_EQ(session.taken.kind, kPortTaken);
    EXPECT_EQ(session.taken.fields[0], kThroughPpdev);
    EXPECT_EQ(station.events->permittedCount, 0u) << "no ioperm for base 0";
}

TEST(DriverProcess, APortAnotherProgramHoldsIsRefusedNamingTheHolder) {
    DriverProcessStation station;
    station.kernel.claimErrno = EBUSY;
    std::ofstream(station.tree.root / "proc" / "parport0" / "devices" / "active") << "ppdev1\n";
    station.Install();
    EXPECT_EQ(driver::PortDriverError(kDeviceName),
              "The parallel port " + station.tree.Node("parport0") + " is in use by another program (held by ppdev1)");
    EXPECT_TRUE(station.events->OnlyPowerOffWrites());
    EXPECT_EQ(station.events->Last(station.events->count), "X X") << "nothing written, both descriptors closed";
}

TEST(DriverProcess, TheProgramRefusesADescriptorThatIsNoParallelPort) {
    // The real program: the node the caller opens here is a plain file.
    DriverProcessStation station;
    driver::PortDriverProcess process(driver::LaunchPortDriverProgram, station.tree.paths, driver::SystemKernel(),
                                      0x378);
    process.OpenPort();
    EXPECT_EQ(process.PortError(), "the port driver refused " + station.tree.Node("parport0") +
                                       ": it is not a parallel port's ppdev device");
    EXPECT_EQ(process.Access(), 0u);
}

TEST(DriverProcess, AnotherPortBaseStartsAnotherDriverOnThatPort) {
    DriverProcessStation station;
    station.tree.ListPort("parport1", "632\n");
    station.tree.AddNode("parport1");
    station.Install();
    const pid_t first = station.events->driver;
    uint8_t packet[4];
    Put32(packet, 0x278);
    uint32_t returned = 0;
    const platform::DeviceHandle handle = platform::OpenDevice(kDeviceName);
    EXPECT_TRUE(platform::ControlDevice(handle, kSetPortBase, packet, 4, packet, 4, &returned));
    platform::CloseDevice(handle);
    EXPECT_NE(station.events->driver, first);
    EXPECT_EQ(Get32(packet), 0x278u);
    EXPECT_EQ(station.events->Last(10), "C0B D02 R X X C0B D02 S T K");
}

// USB bridges all sit at base 0: the second is the second the kernel lists, and a choice of
// another bridge ends the driver on the one before.
TEST(DriverProcess, EachUsbBridgeIsReachedByItsPlaceInTheKernelsList) {
    DriverProcessStation station("XC1765D", "0\t0\n");
    station.tree.ListPort("parport1", "888\n");
    station.tree.ListPort("parport2", "0\n");   // its node is missing: the error names it
    ASSERT_EQ(driver::OtherPorts(false, station.tree.paths).size(), 2u);
    driver::PortDriverProcess process([&station](int driverEnd, std::string&) { return station.Launch(driverEnd); },
                                      station.tree.paths, station.kernel, driver::kUsbBridgeBase);
    process.OpenPort();
    EXPECT_NE(process.Access(), 0u) << process.PortError();

    process.ChooseUsbBridge(2);
    EXPECT_EQ(process.Access(), 0u);
    process.OpenPort();
    EXPECT_NE(process.PortError().find(station.tree.Node("parport2")), std::string::npos) << process.PortError();

    process.ChooseUsbBridge(3);
    process.OpenPort();
    EXPECT_EQ(process.PortError(), "no USB parallel bridge 3 (the kernel lists USB bridge, 0x378, USB bridge 2)");
}

}  // namespace
