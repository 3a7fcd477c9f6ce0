#pragma once
#include <cstdint>

#include "engine/programmer.h"

// Before anything is programmed: false, with the reason in `failureText`, when the option bits
// the part holds (as last read) cannot become what `options` asks for: a bit not asked for is
// programmed already (bits only go from unprogrammed to programmed), or a bit asked for is one
// the part does not have.
bool CheckOptionBitsCanBeTaken(Programmer& programmer, uint32_t options);

// Programs the option bits that `options` asks for (reset, express, busy, in that order) and
// checks that the others are still unprogrammed. Stops at the first failure, with its text in
// `failureText`; true when every bit is as asked.
bool ProgramOptionBits(Programmer& programmer, uint32_t options);

// Whether the part's option bits, as read at its identification, are exactly those of `options`.
bool HoldsOptionBits(const Programmer& programmer, uint32_t options);
