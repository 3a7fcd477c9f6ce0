#pragma once
#include <cstdint>
#include <string>

#include "engine/array_image.h"

class Programmer;

// A pulled part, or a programmer that lost its power or cable, reads as all ones, as an erased
// part does; a port whose card was taken out reads all zeros; and a part pushed into the socket
// during a pass answers once the socket is powered up again, as whatever it holds. Before data
// streamed out of the part is trusted, the programmer and the part must still answer, and the
// part must still read at its start as the pass found it there.
enum class PartAnswer {
    Answers,
    ProgrammerGone,   // the status came from no working programmer (the link counts as lost), or a stop
                      // cut the look short
    PartGone,
    PartChanged,      // a part answers, but its first bytes no longer read as the pass found them
};

// How much of the array's start the check reads again: 4 KiB, or what the pass streamed when
// that is less (the whole part for the smallest types).
inline constexpr uint32_t kHeadBytes = 4096;

// Call with the socket as the pass left it, after the pass streamed the first `streamed` bytes
// of the array and found there what `seen` holds (the bytes read, the image compared, erased
// bytes for a blank check). A plain part streamed to its end has pulled /CEO low by now; then it
// is reset and read again from its first bit in read mode, with no new power-up, unless its
// start is erased. An extended part presents its first words on the way to its identifier, in a
// new programming-mode power-up, and is asked for the identifier there; so is a plain part
// streamed short of its end whose start is erased. Asking for the identifier leaves the socket off.
PartAnswer CheckPartStillAnswers(Programmer& programmer, uint32_t streamed, const ArrayImage& seen);

// Why a part stops answering.
inline constexpr char kPartGoneWhy[] =
    "it was taken out or replaced, or the programmer lost its power or its cable";

// What the operator reads when the check gave `answer` (not Answers) at the end of `operation`
// ("read"): the stop or lost port, the part that stopped answering, or the part changed.
std::string PartAnswerText(const Programmer& programmer, PartAnswer answer, const char* operation);

// After an operation failed: a port card taken out (every line reads 0) is the failure's
// reason, whatever the operation made of what it read. (A programmer that failed its pulse holds
// its answer low: that failure says more.)
void BlameAProgrammerGone(Programmer& programmer);

// After a word failed to program or a compare failed during `operation` ("compare"), with the
// socket off: a port lost or gone, a programmer that fails its presence check (no answer, a flat
// battery, no pulse) and a part that no longer answers in the socket are named as such in
// `failureText`. The text of the failure stays for a part that truly failed. A stop says so already.
void NameWhatFailed(Programmer& programmer, const char* operation);
