// The port-driver program's hold on its privilege: the capability that grants port I/O, given up
// before the first request, and the seccomp filter of the calls it makes while it serves.
#include <linux/major.h>
#include <linux/ppdev.h>
#include <seccomp.h>
#include <sys/capability.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "driver/driver_system.h"

namespace driver {
namespace {

struct CapabilitiesFree {
    void operator()(cap_t caps) const { cap_free(caps); }
};
using Capabilities = std::unique_ptr<std::remove_pointer_t<cap_t>, CapabilitiesFree>;

struct FilterRelease {
    void operator()(scmp_filter_ctx filter) const { seccomp_release(filter); }
};
using Filter = std::unique_ptr<void, FilterRelease>;

// What a serving driver calls, beyond the calls on its socket and its port.
constexpr int kFreeCalls[] = {
    // Its memory (the C++ heap); none of it may become executable.
    SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise),
    // Its clock and waits.
    SCMP_SYS(clock_gettime), SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep), SCMP_SYS(gettimeofday),
    SCMP_SYS(sched_yield), SCMP_SYS(futex), SCMP_SYS(restart_syscall),
    // Its end, and the handlers that switch the socket off on a signal or a crash first.
    SCMP_SYS(close), SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask), SCMP_SYS(getpid), SCMP_SYS(gettid),
};

// The register transfers of ppdev, and the release.
constexpr unsigned long kPortRequests[] = {PPWDATA, PPRDATA, PPWCONTROL, PPRCONTROL, PPRSTATUS, PPRELEASE};

class SystemCalls final : public DriverSystem {
public:
    bool ParportNumber(int fd, unsigned& number) override {
        struct stat node {};
        if (::fstat(fd, &node) != 0 || !S_ISCHR(node.st_mode) || major(node.st_rdev) != PP_MAJOR) {
            return false;
        }
        number = minor(node.st_rdev);
        return true;
    }

    bool HoldsRawIo() override {
        const Capabilities caps(cap_get_proc());
        cap_flag_value_t held = CAP_CLEAR;
        return caps && cap_get_flag(caps.get(), CAP_SYS_RAWIO, CAP_EFFECTIVE, &held) == 0 && held == CAP_SET;
    }

    bool DropCapabilities(std::string& error) override {
        const Capabilities none(cap_init());
        if (!none || cap_set_proc(none.get()) != 0) {
            error = std::string("cannot give up the capabilities: ") + std::strerror(errno);
            return false;
        }
        const Capabilities left(cap_get_proc());
        if (!left || cap_compare(left.get(), none.get()) != 0) {
            error = "cannot give up the capabilities: some are left";
            return false;
        }
        return true;
    }

    bool Confine(int socket, int port, std::string& error) override {
        // A call outside the list raises SIGSYS, whose handler switches the socket off first.
        const Filter filter(seccomp_init(SCMP_ACT_TRAP));
        int failed = filter ? 0 : -ENOMEM;
        const auto allow = [&](int call, unsigned count = 0, const scmp_arg_cmp* conditions = nullptr) {
            if (failed == 0) {
                failed = seccomp_rule_add_array(filter.get(), SCMP_ACT_ALLOW, call, count, conditions);
            }
        };
        for (int call : kFreeCalls) {
            allow(call);
        }
        const scmp_arg_cmp onSocket = SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(socket));
        allow(SCMP_SYS(sendmsg), 1, &onSocket);
        allow(SCMP_SYS(recvmsg), 1, &onSocket);
        for (unsigned long request : kPortRequests) {
            const scmp_arg_cmp onPort[] = {SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(port)),
                                           SCMP_A1(SCMP_CMP_EQ, request)};
            allow(SCMP_SYS(ioctl), 2, onPort);
        }
        const scmp_arg_cmp toStandardError = SCMP_A0(SCMP_CMP_EQ, STDERR_FILENO);
        allow(SCMP_SYS(write), 1, &toStandardError);
        const scmp_arg_cmp toItself = SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(::getpid()));
        allow(SCMP_SYS(tgkill), 1, &toItself);
        const scmp_arg_cmp notExecutable = SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0);
        allow(SCMP_SYS(mmap), 1, &notExecutable);
        allow(SCMP_SYS(mprotect), 1, &notExecutable);
        if (failed == 0) {
            failed = seccomp_load(filter.get());
        }
        if (failed != 0) {
            error = std::string("cannot confine the port driver with seccomp: ") + std::strerror(-failed);
            return false;
        }
        return true;
    }
};

}  // namespace

DriverSystem& SystemDriverSystem() {
    static SystemCalls calls;
    return calls;
}

}  // namespace driver
