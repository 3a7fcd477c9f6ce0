#pragma once
#include "driver/kernel_calls.h"

namespace driver {

// Writes the programmer's power-off pattern through the ppdev descriptor `fd`: control 0x0B
// first, which disconnects the socket while a pulse profile may still be selected, then data
// 0x02. Both are tried; false when the kernel refused either. Async-signal-safe.
bool WritePowerOff(KernelCalls& kernel, int fd);

// The ports this process holds claimed, published so that a process that is dying can still
// switch their sockets off. False when there is no room left (a port is never held unpublished).
bool PublishClaimedPort(KernelCalls& kernel, int fd);
void WithdrawClaimedPort(int fd);

// Writes the power-off pattern to every published port. Async-signal-safe.
void PowerOffClaimedPorts();

// For a signal handler: the power-off pattern to every published port, then `signal`'s default
// action (the handler returns into it). Async-signal-safe.
void EndWithSocketOff(int signal);

// From here on SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (std::terminate aborts) end the
// process with the sockets off, on an alternate stack so that a stack overflow gets there too.
void PowerOffOnCrash();

}  // namespace driver
