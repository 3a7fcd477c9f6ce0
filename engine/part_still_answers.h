#pragma once
#include <string>

class Programmer;

// A pulled part, or a programmer that lost its power or cable, reads as all ones, as an erased
// part does; a port whose card was taken out reads all zeros. Before data streamed out of the
// part is trusted, the programmer and the part must still answer.
enum class PartAnswer {
    Answers,
    ProgrammerGone,   // the status came from no working programmer (the link counts as lost), or a stop
                      // cut the look short
    PartGone,
};

// Call with the socket as the stream left it. A plain part clocked through its whole array
// (`streamedToEnd`) has pulled /CEO low by now; an extended part, or one not streamed to its
// end, is asked for its identifier again, which leaves the socket off.
PartAnswer CheckPartStillAnswers(Programmer& programmer, bool streamedToEnd);

// Why a part stops answering.
inline constexpr char kPartGoneWhy[] =
    "it was taken out or replaced, or the programmer lost its power or its cable";

// What the operator reads when the part stopped answering during `operation` ("read").
std::string PartStoppedText(const char* operation);

// After an operation failed: a port card taken out (every line reads 0) is the failure's
// reason, whatever the operation made of what it read. (A programmer that failed its pulse holds
// its answer low: that failure says more.)
void BlameAProgrammerGone(Programmer& programmer);
