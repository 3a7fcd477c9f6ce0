#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "driver/port_driver_service.h"
#include "platform/register_port.h"

namespace driver {

// The port-driver program's service of its caller: each request read from the socket, its input
// and answer in the shared request buffer, answered by the driver's own code over the port. A long
// request asks the caller between two words, at most every 50 ms, whether it may go on: that is
// how the caller's stop arrives and how the caller's window keeps painting.
class RequestLoop {
public:
    RequestLoop(int socket, uint8_t* buffer, std::unique_ptr<platform::RegisterPort> port, uint16_t base);

    // Serves until the caller goes (true), or a request is malformed, unknown or too large, or the
    // port is lost (false; the caller was told why). The port is released, off, when the loop ends.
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
    std::unique_ptr<platform::RegisterPort> handedOver;   // until the service takes it
    PortDriverService service;
    bool callerGone = false;
    bool refused = false;
    uint64_t lastAsk = 0;
};

}  // namespace driver
