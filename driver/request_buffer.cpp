#include "driver/request_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/port_driver_protocol.h"

namespace driver {
namespace {

constexpr int kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW;

uint8_t* MapShared(int fd) {
    void* mapped = ::mmap(nullptr, port_driver::kRequestBufferSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapped);
}

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<SharedRequestBuffer> SharedRequestBuffer::Create(std::string& error) {
    const int fd = ::memfd_create("prom-port-driver requests", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        error = SystemError("cannot make the port driver's request buffer");
        return nullptr;
    }
    uint8_t* data = nullptr;
    if (::ftruncate(fd, port_driver::kRequestBufferSize) != 0 ||
        ::fcntl(fd, F_ADD_SEALS, kSizeSeals | F_SEAL_SEAL) != 0 || !(data = MapShared(fd))) {
        error = SystemError("cannot make the port driver's request buffer");
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SharedRequestBuffer>(new SharedRequestBuffer(data, fd));
}

std::unique_ptr<SharedRequestBuffer> SharedRequestBuffer::Map(int fd, std::string& error) {
    struct stat file {};
    const int seals = ::fcntl(fd, F_GET_SEALS);
    uint8_t* data = nullptr;
    if (seals < 0 || (seals & kSizeSeals) != kSizeSeals || ::fstat(fd, &file) != 0 ||
        file.st_size != port_driver::kRequestBufferSize || !(data = MapShared(fd))) {
        error = "the request buffer handed to the port driver is not a sealed memory file of " +
                std::to_string(port_driver::kRequestBufferSize) + " bytes";
    }
    ::close(fd);
    return data ? std::unique_ptr<SharedRequestBuffer>(new SharedRequestBuffer(data, -1)) : nullptr;
}

SharedRequestBuffer::~SharedRequestBuffer() {
    ::munmap(data, port_driver::kRequestBufferSize);
    if (fd >= 0) {
        ::close(fd);
    }
}

}  // namespace driver
