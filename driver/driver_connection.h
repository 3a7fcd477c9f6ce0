#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "driver/driver_socket.h"
#include "platform/device_transport.h"

namespace driver {

// The caller's end of a port-driver program's socket: the program's process and the buffer both
// map. A request's input goes into the buffer, and while its answer is awaited the program's
// questions whether to go on are answered from the request's watch.
class DriverConnection {
public:
    // Takes `socket`, whose other end the program `pid` was started on, and the shared `buffer`.
    DriverConnection(int socket, pid_t pid, uint8_t* buffer) : socket(socket), pid(pid), buffer(buffer) {}
    ~DriverConnection() { End(); }
    DriverConnection(const DriverConnection&) = delete;
    DriverConnection& operator=(const DriverConnection&) = delete;

    bool Running() const { return socket >= 0; }
    // The program's process while it runs; -1 otherwise.
    pid_t Process() const { return socket >= 0 ? pid : -1; }

    enum class Outcome {
        Answered,   // `succeeded` and `returned` say how
        PortLost,   // the program lost its port: `why` says how (the real port's program gave it back and ends)
        Ended,      // the program ended, or broke the protocol and was ended: `why` says how
    };
    Outcome Request(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                    const platform::RequestWatch& watch, bool& succeeded, uint32_t& returned, std::string& why);
    // One message answered by one (the set-up, the simulator's controls): false when the program
    // ended instead, or answered with something that is not a message.
    bool Exchange(const SocketMessage& message, SocketMessage& answer, const int* fds = nullptr, int fdCount = 0);
    // Closes the socket and waits for the program: how it ended ("exit status 0", "killed by
    // SIGKILL"); empty when it was not running.
    std::string End();

private:
    int socket;
    pid_t pid;
    uint8_t* buffer;
};

// What the operator is told when the port driver's program ended under a request: `port` is lost.
std::string LostPortText(const std::string& port, const std::string& why);

}  // namespace driver
