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
};

enum PortAccess : uint32_t {
    kThroughPpdev = 1,
    kRawAccess = 2,
};

enum PortRefusal : uint32_t {
    kNotAParallelPort = 1,
    kClaimRefused = 2,   // the error number is the kernel's refusal of the claim
    kBaseRefused = 3,
    kSetUpFailed = 4,
};

}  // namespace port_driver::socket
