#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "driver/driver_socket.h"
#include "driver/port_driver_service.h"
#include "platform/register_port.h"

namespace driver {

// The port-driver program's service of its caller: each request read from the socket, its input
// and answer in the shared request buffer, answered by the driver's own code over the port. A long
// request asks the caller between two words, at most every 50 ms, whether it may go on: that is
// how the caller's stop arrives and how the caller's window keeps painting.
class RequestLoop {
public:
    // A message of the caller's other than a request or an answer to "go on?": true when it was
    // one the program knows, answered.
    using OtherMessage = std::function<bool(const SocketMessage& message)>;

    // Serves `port`, the one at `base` alone.
    RequestLoop(int socket, uint8_t* buffer, std::unique_ptr<platform::RegisterPort> port, uint16_t base);
    // Serves whichever port `opener` gives for the base the caller sets, asked again after it was
    // lost (the simulated PC), and offers the caller's other messages to `other`, between requests
    // and while a request waits for its "go on".
    RequestLoop(int socket, uint8_t* buffer, PortOpener opener, uint16_t base, OtherMessage other);

    // Serves until the caller goes (true), or a request is malformed, unknown or too large, or the
    // one port it holds is lost (false; the caller was told why). The port is released, off, when the loop ends.
    bool Run();

private:
    // The watch of a request.
    bool GoOn();
    // Tells the caller why the driver ends; false.
    bool Refuse(const std::string& text);
    // Answers a set-base request for the driver's own base; any other is refused.
    bool AnswerPortBase(uint32_t inSize, uint32_t outSize);

    const int socket;
    uint8_t* const buffer;
    const uint16_t base;
    const bool holdsOnePort;
    std::unique_ptr<platform::RegisterPort> handedOver;   // until the service takes it
    OtherMessage other;
    PortDriverService service;
    bool callerGone = false;
    bool refused = false;
    uint64_t lastAsk = 0;
};

}  // namespace driver
