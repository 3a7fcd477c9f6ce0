#pragma once
#include <cstdint>

namespace wire {

// The programmer's three port registers, as every sequence of the wire protocol sees them.
// The station's link implements them (directly, or as port-driver requests), and so does the
// port driver over the port it owns.
class Registers {
public:
    virtual ~Registers() = default;
    virtual void Data(uint8_t value) = 0;
    virtual void Control(uint8_t value) = 0;
    virtual uint8_t Status() = 0;
    // True once the port stopped answering: no wait for the programmer is worth going on.
    virtual bool AccessLost() const { return false; }
    // Asked between the words (or bytes, or thousands of clocks) of a long run, and inside every
    // wait for the programmer: false ends the run where it is, for a stop or a lost port. It also
    // gives the caller's window its chance to repaint.
    virtual bool KeepGoing() { return true; }
};

// How many steps (the clocks of a clock run, the reads of a wait) a long run makes between two
// looks at KeepGoing: a few milliseconds even on a slow port, so a stop and a repaint come well
// within a quarter of a second.
constexpr uint32_t kStepsBetweenWatches = 4096;

// What the lines of the data register do.
namespace line {
constexpr uint8_t kClock = 0x01;          // one address or data clock: a rise and fall
constexpr uint8_t kSerialIn = 0x02;       // set for a 0 bit while a word is shifted in; the loop-back line
constexpr uint8_t kSupplySelect = 0x04;   // S: set for a part that programs (or reads) at 3.3 V
constexpr uint8_t kReset = 0x08;          // reset / output enable; selects data clocks in programming mode
constexpr uint8_t kShift = 0x10;          // data in; its fall loads the output register
constexpr uint8_t kReadLevel33 = 0x20;    // set in read mode for a part read at 3.3 V
constexpr uint8_t kSupply = 0x40;         // the socket's supply
constexpr uint8_t kProgramLevel = 0x80;   // set while powered; its fall asks the programmer for a pulse
}  // namespace line

// What the lines of the status register say.
namespace status {
constexpr uint8_t kDataOut = 0x10;          // the PROM's serial output; the loop-back's answer
constexpr uint8_t kChipEnableOut = 0x20;    // /CEO; in programming mode the option bit last loaded
constexpr uint8_t kPulseIdle = 0x80;        // low while a requested pulse runs, high otherwise
}  // namespace status

}  // namespace wire
