#include "platform/alternate_signal_stack.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>

namespace platform {
namespace {

// Room for the handlers and the kernel's signal frame (a few KiB with the widest vector registers).
constexpr size_t kStackBytes = 64 * 1024;

// A stack of its own mapping, with a page below it that faults rather than letting a handler
// that overruns it write into whatever lies there.
class SignalStack {
public:
    SignalStack() {
        guard = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        void* mapped = ::mmap(nullptr, guard + kStackBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapped == MAP_FAILED) {
            return;
        }
        base = static_cast<char*>(mapped);
        ::mprotect(base, guard, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = base + guard;
        stack.ss_size = kStackBytes;
        if (::sigaltstack(&stack, nullptr) != 0) {
            Unmap();
        }
    }
    // Taken away only while it is the thread's: whatever the thread set up since stays.
    ~SignalStack() {
        if (!base) {
            return;
        }
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == base + guard) {
            stack_t none{};
            none.ss_flags = SS_DISABLE;
            ::sigaltstack(&none, nullptr);
        }
        Unmap();
    }
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

private:
    void Unmap() {
        ::munmap(base, guard + kStackBytes);
        base = nullptr;
    }

    char* base = nullptr;
    size_t guard = 0;
};

bool HasAlternateSignalStack() {
    stack_t current{};
    return ::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0;
}

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

// The thread's stack goes as its start routine returns, or unwinds (pthread_exit, a cancel).
// A thread that already has one (a sanitizer's runtime gives its threads theirs) keeps it.
void* StartWithSignalStack(void* started) {
    const ThreadStart start = *static_cast<ThreadStart*>(started);
    delete static_cast<ThreadStart*>(started);
    std::optional<SignalStack> stack;
    if (!HasAlternateSignalStack()) {
        stack.emplace();
    }
    return start.routine(start.argument);
}

}  // namespace

void HaveAlternateSignalStack() {
    // The main thread's, for the process's whole life (its other threads have theirs).
    [[maybe_unused]] static const SignalStack* const stack = HasAlternateSignalStack() ? nullptr : new SignalStack();
}

}  // namespace platform

// Every thread of the process is started here: the program's own definition comes before the C
// library's for every caller, the shared libraries' calls (Qt's, glib's, libstdc++'s) included, as
// they have no thread-start hook. It starts the thread through the C library's (or the next
// definition, such as a sanitizer's) with an alternate signal stack of its own. A statically
// linked program has no next definition to reach and can start no thread: promtool, the only one
// that may be linked so, starts none.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (!next) {
        return ENOSYS;
    }
    auto* start = new (std::nothrow) platform::ThreadStart{routine, argument};
    if (!start) {
        return EAGAIN;
    }
    const int created = next(thread, attributes, platform::StartWithSignalStack, start);
    if (created != 0) {
        delete start;
    }
    return created;
}
