// Every thread has an alternate signal stack of its own, also one a shared library starts as Qt
// starts its own, and it is given back as the thread ends.
#include "platform/alternate_signal_stack.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "library_thread.h"

namespace {

stack_t threadStack{};

TEST(AlternateSignalStackTest, AThreadALibraryStartsHasOneOfItsOwnUntilItEnds) {
    platform::HaveAlternateSignalStack();
    stack_t mainStack{};
    ASSERT_EQ(sigaltstack(nullptr, &mainStack), 0);
    ASSERT_EQ(mainStack.ss_flags & SS_DISABLE, 0);

    RunOnThreadOfALibrary([] { sigaltstack(nullptr, &threadStack); });
    ASSERT_EQ(threadStack.ss_flags & SS_DISABLE, 0);
    EXPECT_NE(threadStack.ss_sp, mainStack.ss_sp);
    EXPECT_GE(threadStack.ss_size, size_t{MINSIGSTKSZ});
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    void* stackPage = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(threadStack.ss_sp) & ~(page - 1));
    EXPECT_NE(mincore(stackPage, 1, &resident), 0) << "the ended thread's stack is still mapped";
}

}  // namespace
