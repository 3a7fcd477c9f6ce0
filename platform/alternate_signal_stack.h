#pragma once

namespace platform {

// Gives the calling thread an alternate signal stack, unless it has one, for the rest of its
// life: the only place a handler taken with SA_ONSTACK can run once the thread has used up its own
// stack (the SIGSEGV of a stack overflow cannot be delivered otherwise, and ends the process as it
// stands). A program that calls it gives every other thread it starts one too, whoever starts it
// (Qt, glib, std::thread), freed as that thread ends.
void HaveAlternateSignalStack();

}  // namespace platform
