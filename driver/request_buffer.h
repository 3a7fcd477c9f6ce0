#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace driver {

// The buffer both ends of the port-driver program's socket map: the input of each request and
// its answer, the protocol's request buffer size, in a memory file sealed at that size, so that
// neither end can pull the memory from under the other.
class SharedRequestBuffer {
public:
    // The caller's: a new one. nullptr, with why in `error`, when the system refuses.
    static std::unique_ptr<SharedRequestBuffer> Create(std::string& error);
    // The driver's: maps the one handed over as `fd` (closed in any case); nullptr, with why in
    // `error`, when it is not a memory file sealed at the size.
    static std::unique_ptr<SharedRequestBuffer> Map(int fd, std::string& error);
    ~SharedRequestBuffer();
    SharedRequestBuffer(const SharedRequestBuffer&) = delete;
    SharedRequestBuffer& operator=(const SharedRequestBuffer&) = delete;

    uint8_t* Data() const { return data; }
    // The memory file, to hand over; -1 on the driver's side.
    int Descriptor() const { return fd; }

private:
    SharedRequestBuffer(uint8_t* data, int fd) : data(data), fd(fd) {}

    uint8_t* data;
    int fd;
};

}  // namespace driver
