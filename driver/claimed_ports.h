#pragma once
#include "driver/kernel_calls.h"

namespace driver {

// Writes the programmer's power-off pattern through the ppdev descriptor `fd`: control 0x0B
// first, which disconnects the socket while a pulse profile may still be selected, then data
// 0x02. Both are tried; false when the kernel refused either. Async-signal-safe.
bool WritePowerOff(KernelCalls& kernel, int fd);

// The ports this process holds claimed, published so that a process that is dying can still
// switch their sockets off, and an exit() that skips their holders too. False when there is no
// room left (a port is never held unpublished).
bool PublishClaimedPort(KernelCalls& kernel, int fd);
void WithdrawClaimedPort(int fd);

// Writes the power-off pattern to every published port. Async-signal-safe.
void PowerOffClaimedPorts();

// For a signal handler: the power-off pattern to every published port, then `signal`'s default
// action (the handler returns into it). Async-signal-safe.
void EndWithSocketOff(int signal);

// From here on the faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE), SIGABRT (std::terminate aborts)
// and the other signals that end the process with a core dump (SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP)
// end it with the sockets off, on an alternate stack so that a stack overflow gets there too, in
// any thread of the process. Called from the main thread.
void PowerOffOnCrash();

}  // namespace driver
