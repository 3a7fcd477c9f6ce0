#pragma once
#include <cstdint>
#include <string>

#include "protocol/port_driver_socket.h"

namespace driver {

// One message of the port-driver program's socket (protocol/port_driver_socket.h).
struct SocketMessage {
    uint32_t kind = 0;
    uint32_t fields[3] = {};
    std::string text;   // cut to kMaxTextSize when sent
};

// Sends `message` on the SOCK_SEQPACKET `socket`, with `fdCount` descriptors from `fds` attached.
// False when the other end is gone.
bool SendMessage(int socket, const SocketMessage& message, const int* fds = nullptr, int fdCount = 0);

enum class Received {
    Message,
    Closed,      // the other end is gone
    Malformed,   // shorter than a head, longer than any message, or not the descriptors asked for
};

// Receives the next message. With `fdCount` > 0 it must carry exactly that many descriptors, put
// in `fds` (close-on-exec); without, any descriptors sent along are closed unseen.
Received ReceiveMessage(int socket, SocketMessage& message, int* fds = nullptr, int fdCount = 0);

}  // namespace driver
