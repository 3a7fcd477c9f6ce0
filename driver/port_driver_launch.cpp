#include "driver/port_driver_launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

extern char** environ;

namespace driver {

std::string DriverProgramPath(const std::string& program) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / ".." / "libexec" / "promstation" / program).lexically_normal().string();
}

pid_t LaunchDriverProgram(const std::string& name, int driverEnd, std::string& error) {
    const std::string program = DriverProgramPath(name);
    if (::access(program.c_str(), X_OK) != 0) {
        error = "the port driver program " + program + " is missing (" + std::strerror(errno) + ")";
        return -1;
    }
    // Moved out of the way first if it sits where it is to go: dup2 onto itself would leave it
    // closed on exec.
    const int socket = driverEnd == kDriverSocketDescriptor ? ::fcntl(driverEnd, F_DUPFD_CLOEXEC, 0) : driverEnd;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, kDriverSocketDescriptor);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (socket != driverEnd) {
        ::close(socket);
    }
    if (failed != 0) {
        error = "cannot start the port driver " + program + ": " + std::strerror(failed);
        return -1;
    }
    return pid;
}

}  // namespace driver
