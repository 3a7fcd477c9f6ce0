// The one-time option bits: reset polarity, and on extended parts express output and busy pin.
#include "engine/option_bits.h"

#include <initializer_list>
#include <string>

#include "engine/link_clock.h"
#include "engine/status_line.h"
#include "wire/option_bit.h"

namespace {

struct OptionBit {
    wire::OptionBit wireBit;
    uint32_t flag;
    int32_t Programmer::*field;   // 1 while the bit is unprogrammed
    bool extendedOnly;
    const char* powerOnText;
    const char* statusText;
    const char* powerOffText;
    const char* failedText;
    const char* alreadyProgrammedText;
    const char* notExtendedText;
};

constexpr OptionBit kResetBit{
    .wireBit = wire::OptionBit::ResetPolarity,
    .flag = PROGRAM_RESET_LOW,
    .field = &Programmer::resetPolarity,
    .extendedOnly = false,
    .powerOnText = "Power On - Reset Pin Programming",
    .statusText = "Reset Pin Programming",
    .powerOffText = "Power Off - Reset Pin Programming",
    .failedText = "Reset Failed To Program",
    .alreadyProgrammedText = "Device programmed. Reset polarity already active low",
    .notExtendedText = nullptr,
};

constexpr OptionBit kExpressBit{
    .wireBit = wire::OptionBit::ExpressOutput,
    .flag = PROGRAM_EXPRESS_PARALLEL,
    .field = &Programmer::expressOutput,
    .extendedOnly = true,
    .powerOnText = "Power On - Express Mode Programming",
    .statusText = "Express Mode Programming",
    .powerOffText = "Power Off - Express Mode Programming",
    .failedText = "Express Mode Bit Failed To Program",
    .alreadyProgrammedText = "Device programmed. Express Mode Bit Already Set Parallel (Bit is active low)",
    .notExtendedText = "Device programmed. Express Mode programming failed",
};

constexpr OptionBit kBusyBit{
    .wireBit = wire::OptionBit::BusyPin,
    .flag = PROGRAM_BUSY_PULLDOWN,
    .field = &Programmer::busyPin,
    .extendedOnly = true,
    .powerOnText = "Power On - Busy Pin Pulldown Programming",
    .statusText = "Busy Pin Pulldown Programming",
    .powerOffText = "Power Off - Busy Pin Pulldown",
    .failedText = "Busy Pin Pulldown Bit Failed To Program",
    .alreadyProgrammedText = "Device programmed. Busy Pin Pulldown Already Enabled (Bit is active low)",
    .notExtendedText = "Device programmed. Busy Pin Pulldown programming failed",
};

std::string PulseFailureText(const OptionBit& bit, PulseAnswer answer) {
    const char* what = answer == PulseAnswer::NeverStarted ? " failed: no programming pulse from the programmer"
                                                           : " failed: programming pulse did not end";
    return std::string(bit.statusText) + what;
}

// Runs the bit's programming sequence from its own power-up, then reads all option bits again.
bool ProgramOptionBit(Programmer& programmer, const OptionBit& bit) {
    const PromDevice& device = *programmer.currentDevice;
    const int16_t supply = device.programSupply;
    LinkClock clock(programmer, supply);

    ShowStatusLine();
    SetStatusText(bit.powerOnText);
    programmer.SetPowerMode(POWER_PROGRAM, supply);
    if (bit.wireBit == wire::OptionBit::ResetPolarity) {
        wire::SelectResetBit(programmer.link);
    }
    SetStatusText(bit.statusText);
    const wire::OptionPulse pulse = wire::ProgramOptionBitAt(programmer.link, clock, bit.wireBit, device);
    const PulseAnswer answer = pulse.pulse;
    if (answer == PulseAnswer::Complete) {
        programmer.*bit.field = pulse.programmed ? 0 : 1;
    }
    SetStatusText(bit.powerOffText);
    programmer.SetPowerMode(POWER_OFF, supply);
    HideStatusLine();

    if (answer != PulseAnswer::Complete) {
        programmer.failureText = PulseFailureText(bit, answer);
        return false;
    }
    programmer.ReadOptionBits();
    if (programmer.*bit.field == 1) {
        programmer.failureText = bit.failedText;
        return false;
    }
    return true;
}

bool PartHasBit(const Programmer& programmer, const OptionBit& bit) {
    return !bit.extendedOnly || IsExtended(*programmer.currentDevice);
}

// What the part's option bits as last read say of `options` before anything is programmed:
// empty when the part can take them, else why not. A bit not asked for must still be
// unprogrammed, and a bit asked for must be one the part has (a part without the bit counts
// it as unprogrammed, whatever an earlier part left in the field).
std::string OptionBitConflict(const Programmer& programmer, const OptionBit& bit, uint32_t options) {
    const bool partHasBit = PartHasBit(programmer, bit);
    const bool asked = (options & bit.flag) != 0;
    if (asked && !partHasBit && programmer.*bit.field == 1) {
        return bit.notExtendedText;
    }
    if (!asked && partHasBit && programmer.*bit.field == 0) {
        return bit.alreadyProgrammedText;
    }
    return {};
}

// Programs the bit when asked for, else makes sure the part's bit is as the options need it.
bool SettleOptionBit(Programmer& programmer, const OptionBit& bit, uint32_t options) {
    if ((options & bit.flag) != 0 && PartHasBit(programmer, bit)) {
        return ProgramOptionBit(programmer, bit);
    }
    if (const std::string conflict = OptionBitConflict(programmer, bit, options); !conflict.empty()) {
        programmer.failureText = conflict;
        return false;
    }
    return true;
}

constexpr const OptionBit* kOptionBits[] = {&kResetBit, &kExpressBit, &kBusyBit};

}  // namespace

bool CheckOptionBitsCanBeTaken(Programmer& programmer, uint32_t options) {
    for (const OptionBit* bit : kOptionBits) {
        if (const std::string conflict = OptionBitConflict(programmer, *bit, options); !conflict.empty()) {
            programmer.failureText = conflict + ". Nothing was programmed.";
            return false;
        }
    }
    return true;
}

bool ProgramOptionBits(Programmer& programmer, uint32_t options) {
    for (const OptionBit* bit : kOptionBits) {
        if (programmer.MustEnd()) {
            programmer.failureText = programmer.EndedText();
            return false;
        }
        if (!SettleOptionBit(programmer, *bit, options)) {
            // A lost port, or a stop inside the bit's pulse wait, says so rather than blame the bit.
            if (programmer.MustEnd()) {
                programmer.failureText = programmer.EndedText();
            }
            return false;
        }
    }
    return true;
}

bool HoldsOptionBits(const Programmer& programmer, uint32_t options) {
    const auto matches = [options](int32_t unprogrammed, uint32_t flag) {
        return (unprogrammed == 0) == ((options & flag) != 0);
    };
    return matches(programmer.resetPolarity, PROGRAM_RESET_LOW) &&
           (!IsExtended(*programmer.currentDevice) || (matches(programmer.expressOutput, PROGRAM_EXPRESS_PARALLEL) &&
                                                       matches(programmer.busyPin, PROGRAM_BUSY_PULLDOWN)));
}
