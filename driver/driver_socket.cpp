#include "driver/driver_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "protocol/port_driver_protocol.h"

using namespace port_driver;
using namespace port_driver::socket;

namespace driver {
namespace {

constexpr int kMaxDescriptors = 2;

}  // namespace

bool SendMessage(int socket, const SocketMessage& message, const int* fds, int fdCount) {
    uint8_t bytes[kMaxMessageSize];
    Put32(bytes, message.kind);
    for (int i = 0; i < 3; ++i) {
        Put32(bytes + 4 * (i + 1), message.fields[i]);
    }
    const size_t textSize = std::min<size_t>(message.text.size(), kMaxTextSize);
    std::memcpy(bytes + kHeadSize, message.text.data(), textSize);
    iovec part{bytes, kHeadSize + textSize};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)] = {};
    if (fdCount > 0) {
        header.msg_control = control;
        header.msg_controllen = CMSG_SPACE(sizeof(int) * fdCount);
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int) * fdCount);
        std::memcpy(CMSG_DATA(rights), fds, sizeof(int) * fdCount);
    }
    ssize_t sent;
    do {
        // A caller gone is an answer, not a signal that ends the process.
        sent = ::sendmsg(socket, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(part.iov_len);
}

Received ReceiveMessage(int socket, SocketMessage& message, int* fds, int fdCount) {
    uint8_t bytes[kMaxMessageSize];
    iovec part{bytes, sizeof bytes};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)];
    if (fdCount > 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
    }
    ssize_t received;
    do {
        received = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    if (received <= 0) {
        return received == 0 || errno == ECONNRESET || errno == EPIPE ? Received::Closed : Received::Malformed;
    }
    int passed = 0;
    for (cmsghdr* rights = CMSG_FIRSTHDR(&header); fdCount > 0 && rights; rights = CMSG_NXTHDR(&header, rights)) {
        if (rights->cmsg_level == SOL_SOCKET && rights->cmsg_type == SCM_RIGHTS) {
            const int count = static_cast<int>((rights->cmsg_len - CMSG_LEN(0)) / sizeof(int));
            for (int i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(rights) + i * sizeof(int), sizeof fd);
                if (passed < fdCount) {
                    fds[passed] = fd;
                } else {
                    ::close(fd);
                }
                ++passed;
            }
        }
    }
    const bool descriptorsRight = passed == fdCount && (header.msg_flags & MSG_CTRUNC) == 0;
    if (!descriptorsRight) {
        for (int i = 0; i < std::min(passed, fdCount); ++i) {
            ::close(fds[i]);
        }
    }
    if (!descriptorsRight || received < static_cast<ssize_t>(kHeadSize) || (header.msg_flags & MSG_TRUNC) != 0) {
        return Received::Malformed;
    }
    message.kind = Get32(bytes);
    for (int i = 0; i < 3; ++i) {
        message.fields[i] = Get32(bytes + 4 * (i + 1));
    }
    message.text.assign(reinterpret_cast<const char*>(bytes) + kHeadSize, static_cast<size_t>(received) - kHeadSize);
    return Received::Message;
}

}  // namespace driver
