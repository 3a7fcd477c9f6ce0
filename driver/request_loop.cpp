#include "driver/request_loop.h"

#include <algorithm>
#include <cstdio>

#include "driver/driver_socket.h"
#include "driver/parallel_ports.h"
#include "platform/clock.h"
#include "protocol/port_driver_protocol.h"

using namespace port_driver;
using namespace port_driver::socket;

namespace driver {
namespace {

// Well within the quarter of a second in which a stop must take effect and the window repaint.
constexpr uint64_t kAskEveryMicroseconds = 50'000;

bool IsKnown(uint32_t code) {
    return std::find(std::begin(kRequestCodes), std::end(kRequestCodes), code) != std::end(kRequestCodes);
}

std::string CodeText(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

}  // namespace

RequestLoop::RequestLoop(int socket, uint8_t* buffer, std::unique_ptr<platform::RegisterPort> port, uint16_t base)
    : socket(socket), buffer(buffer), base(base), holdsOnePort(true), handedOver(std::move(port)),
      service([this](uint16_t, std::string&) { return std::move(handedOver); }, base) {
    service.OpenPort();
}

RequestLoop::RequestLoop(int socket, uint8_t* buffer, PortOpener opener, uint16_t base, OtherMessage other)
    : socket(socket), buffer(buffer), base(base), holdsOnePort(false), other(std::move(other)),
      service(std::move(opener), base) {
    service.OpenPort();
}

bool RequestLoop::Run() {
    SocketMessage request;
    for (;;) {
        const Received received = ReceiveMessage(socket, request);
        if (received == Received::Closed) {
            return true;
        }
        if (received == Received::Message && request.kind != kRequest && other && other(request)) {
            continue;
        }
        if (received != Received::Message || request.kind != kRequest || !request.text.empty()) {
            return Refuse("the port driver received a message that is not a request");
        }
        const uint32_t code = request.fields[0];
        const uint32_t inSize = request.fields[1];
        const uint32_t outSize = request.fields[2];
        if (!IsKnown(code)) {
            return Refuse("the port driver does not know the request " + CodeText(code));
        }
        if (std::max(inSize, outSize) > kRequestBufferSize) {
            return Refuse("the request " + CodeText(code) + " of " + std::to_string(std::max(inSize, outSize)) +
                          " bytes is larger than the port driver's buffer of " +
                          std::to_string(kRequestBufferSize) + " bytes");
        }
        if (code == kSetPortBase && holdsOnePort) {
            if (!AnswerPortBase(inSize, outSize)) {
                return false;
            }
            continue;
        }
        if (!holdsOnePort) {
            service.OpenPort();   // a port lost is asked for again, as each handle opened asks
        }
        uint32_t returned = 0;
        lastAsk = platform::ProcessClock().NowMicroseconds();
        const bool succeeded =
            service.Handle(code, buffer, inSize, buffer, outSize, &returned, [this] { return GoOn(); });
        if (callerGone || refused) {
            return callerGone;
        }
        if (!SendMessage(socket, {kAnswer, {succeeded ? 1u : 0u, returned, 0}, service.PortError()})) {
            return true;
        }
        if (!service.PortError().empty() && holdsOnePort) {
            return false;   // the port is lost, and released: nothing is left to serve
        }
    }
}

bool RequestLoop::GoOn() {
    const uint64_t now = platform::ProcessClock().NowMicroseconds();
    if (now - lastAsk < kAskEveryMicroseconds) {
        return true;
    }
    lastAsk = now;
    SocketMessage answer;
    if (!SendMessage(socket, {kAskToGoOn, {}, {}})) {
        callerGone = true;
        return false;
    }
    Received received;
    while ((received = ReceiveMessage(socket, answer)) == Received::Message && answer.kind != kGoOnAnswer && other &&
           other(answer)) {
    }
    switch (received) {
    case Received::Closed:
        callerGone = true;
        return false;
    case Received::Message:
        if (answer.kind == kGoOnAnswer && answer.text.empty() && answer.fields[0] <= 1) {
            return answer.fields[0] == 1;
        }
        [[fallthrough]];
    default:
        Refuse("the port driver asked whether to go on and received a message that is not an answer");
        return false;
    }
}

bool RequestLoop::Refuse(const std::string& text) {
    refused = true;
    SendMessage(socket, {kRequestRefused, {}, text});
    return false;
}

bool RequestLoop::AnswerPortBase(uint32_t inSize, uint32_t outSize) {
    if (inSize < 4 || outSize < 4) {
        return Refuse("a set-base request of " + std::to_string(inSize) + " bytes with room for " +
                      std::to_string(outSize) + " has no base or no room for its answer");
    }
    const uint32_t asked = Get32(buffer);
    if (asked != base) {
        return Refuse("the port driver holds the port at " + PortBaseText(base) + " alone, not the one at " +
                      PortBaseText(asked));
    }
    return SendMessage(socket, {kAnswer, {1, 4, 0}, {}});
}

}  // namespace driver
