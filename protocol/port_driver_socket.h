#pragma once
#include <cstdint>

// The port-driver program's socket (SOCK_SEQPACKET, one message a datagram): a head of four
// little-endian 32-bit fields, the first the message's kind, and for some kinds a text after it.
// A request's input and answer travel in the request buffer both ends map.
namespace port_driver::socket {

constexpr uint32_t kHeadSize = 16;
constexpr uint32_t kMaxTextSize = 1024;
constexpr uint32_t kMaxMessageSize = kHeadSize + kMaxTextSize;

enum Kind : uint32_t {
    // Caller, first: [the port base it opened]; carries the port's open descriptor and the
    // request buffer's (SCM_RIGHTS).
    kTakePort = 0x50440001,
    // Driver: [how it reaches the registers: kThroughPpdev or kRawAccess].
    kPortTaken = 0x50440002,
    // Driver, then it ends: [a PortRefusal, the system's error number]; text: why.
    kPortRefused = 0x50440003,
    // Caller: [request code, input size, output size].
    kRequest = 0x50440004,
    // Driver, between two words of a long request: may it go on?
    kAskToGoOn = 0x50440005,
    // Caller: [1 go on, 0 stop].
    kGoOnAnswer = 0x50440006,
    // Driver: [1 succeeded, bytes returned]; text: why the port failed, empty while it answers.
    kAnswer = 0x50440007,
    // Driver, then it ends: the request was malformed, too large or unknown; text: which.
    kRequestRefused = 0x50440008,

    // The simulator's port-driver program, in place of kTakePort: [the port base the simulated
    // programmer hangs on]; carries the request buffer's descriptor and the shared clock's. The
    // answer is kPortTaken [kSimulated].
    kTakeSimulator = 0x50440010,
    // Caller, to the simulator's program between requests or in place of a kGoOnAnswer: the
    // operator's hand on the simulated box. Each is answered by one kSimulatorAnswer. A part
    // travels as a chip file's contents in the request buffer, a chip file's name likewise: the
    // first field is their size.
    kPlugInto = 0x50440011,          // [port base]
    kInsertPart = 0x50440012,        // [size]: a part
    kRemovePart = 0x50440014,
    kSwapPartAfter = 0x50440015,     // [size, or 0 for a blank part of the type in the socket; accesses low, high]
    kSetFault = 0x50440016,          // [a sim::ProgrammerFault]
    kScheduleMishap = 0x50440017,    // [a sim::Mishap, accesses low and high 32 bits]
    kPartInSocket = 0x50440018,      // answered [1, size] with the part, or [0] for none
    kSaveChipFile = 0x50440019,      // [size]: the chip file's name
    kBelongsToChipFile = 0x5044001A, // [size]: the chip file's name
    // Simulator's program: [1 done, 0 not]; text: why not.
    kSimulatorAnswer = 0x5044001F,
};

enum PortAccess : uint32_t {
    kThroughPpdev = 1,
    kRawAccess = 2,
    kSimulated = 3,
};

enum PortRefusal : uint32_t {
    kNotAParallelPort = 1,
    kClaimRefused = 2,   // the error number is the kernel's refusal of the claim
    kBaseRefused = 3,
    kSetUpFailed = 4,
};

}  // namespace port_driver::socket
