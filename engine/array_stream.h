#pragma once
#include <cstdint>

#include "engine/part_still_answers.h"

class Programmer;

// Powers the socket up as the current part is streamed (read mode, or programming mode for an
// extended part) and reads the first `total` bytes of its array into `out`, with progress steps
// under `label`, then checks that the part still answers and is the one read. The socket may be
// left powered: the caller powers it off. ProgrammerGone when the operator stopped it or the port
// went; PartGone also when the transfer did not finish (a driver piece without answer).
PartAnswer ReadArrayInto(Programmer& programmer, uint8_t* out, uint32_t total, const char* label);
