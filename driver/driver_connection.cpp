#include "driver/driver_connection.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "protocol/port_driver_protocol.h"

using namespace port_driver;
using namespace port_driver::socket;

namespace driver {
namespace {

std::string EndText(int status) {
    if (WIFSIGNALED(status)) {
        const char* name = sigabbrev_np(WTERMSIG(status));
        return "killed by " + (name ? "SIG" + std::string(name) : "signal " + std::to_string(WTERMSIG(status)));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

DriverConnection::Outcome DriverConnection::Request(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out,
                                                    uint32_t outSize, const platform::RequestWatch& watch,
                                                    bool& succeeded, uint32_t& returned, std::string& why) {
    succeeded = false;
    returned = 0;
    std::memcpy(buffer, in, std::min(inSize, kRequestBufferSize));
    if (!SendMessage(socket, {kRequest, {code, inSize, outSize}, {}})) {
        why = "the port driver stopped (" + End() + ")";
        return Outcome::Ended;
    }
    SocketMessage message;
    for (;;) {
        const Received received = ReceiveMessage(socket, message);
        if (received == Received::Closed) {
            why = "the port driver stopped (" + End() + ")";
            return Outcome::Ended;
        }
        if (received == Received::Message && message.kind == kAskToGoOn) {
            const uint32_t goOn = !watch || watch() ? 1 : 0;
            SendMessage(socket, {kGoOnAnswer, {goOn, 0, 0}, {}});
            continue;
        }
        if (received == Received::Message && message.kind == kAnswer) {
            returned = message.fields[1];
            std::memcpy(out, buffer, std::min({returned, outSize, kRequestBufferSize}));
            succeeded = message.fields[0] == 1;
            if (message.text.empty()) {
                return Outcome::Answered;
            }
            why = message.text;
            return Outcome::PortLost;
        }
        why = received == Received::Message && message.kind == kRequestRefused
                  ? "the port driver refused a request and stopped (" + message.text + ")"
                  : "the port driver answered with something that is not an answer and was stopped";
        End();
        return Outcome::Ended;
    }
}

bool DriverConnection::Exchange(const SocketMessage& message, SocketMessage& answer, const int* fds, int fdCount) {
    return socket >= 0 && SendMessage(socket, message, fds, fdCount) &&
           ReceiveMessage(socket, answer) == Received::Message;
}

std::string DriverConnection::End() {
    if (socket < 0) {
        return {};
    }
    // End of file on its socket ends the program: it switches the socket off and releases the port.
    ::close(socket);
    socket = -1;
    int status = 0;
    pid_t ended = -1;
    while (pid > 0 && (ended = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    const bool reaped = pid > 0 && ended == pid;
    pid = -1;
    return reaped ? EndText(status) : "not started";
}

std::string LostPortText(const std::string& port, const std::string& why) {
    return "Lost access to the parallel port " + port + ": " + why;
}

}  // namespace driver
