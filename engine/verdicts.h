#pragma once
#include <cstdint>
#include <string>

#include "engine/programmer.h"

// What the operator is told of the part and of an operation, decided once for the station and
// promtool alike.

// Why the programmer cannot be used after a presence check that gave `result`: the port that
// stopped answering, no programmer (result bit 0) or no pulse answer (bit 1, or the stop that cut
// the test pulse's wait short); empty when it can.
std::string PresenceCheckFailure(const Programmer& programmer, int32_t result);

// A blank part has its array erased and its reset-polarity bit unprogrammed. Not checked: the
// check was stopped, the part or the port stopped answering, or the reset bit is not known.
enum class BlankVerdict { Blank, NotBlank, NotChecked };
// Runs the blank check on the current part; no part is not blank.
BlankVerdict CheckBlank(Programmer& programmer);
// "PROM blank: Yes", "PROM blank: No", "PROM blank: Not checked".
std::string BlankLine(BlankVerdict verdict);

struct Verdict {
    bool success = false;
    std::string text;   // the message, the engine's detail after ": " on a failure
};

// The program sequence, once the part in the socket was identified (with its option bits) and
// the buffer holds the image. Before the first pulse: option bits the part can no longer take,
// then a read of the part against the buffer (bits only go from 1 to 0); false, with the reason
// in `failureText` and nothing programmed, when either refuses.
bool CheckBeforeProgramming(Programmer& programmer, uint32_t options);
// Programs the part from the buffer with `options` and verifies it: "PROM programmed and
// verified successfully" only when the run reached its end and the verify passed.
Verdict ProgramAndVerify(Programmer& programmer, uint32_t options);

// Compares the part with the buffer: "Device and Buffer compared succesfully" only when the
// compare ran to its end and matched.
Verdict CompareWithBuffer(Programmer& programmer);
