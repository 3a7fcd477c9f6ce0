#include "cli/part_steps.h"

#include "cli/image_files.h"
#include "engine/part_in_socket.h"
#include "engine/verdicts.h"

namespace cli {
namespace {

// The identified part as the JSON output shows it.
JsonObject PartObject(const Programmer& programmer) {
    const PromDevice& part = *programmer.currentDevice;
    JsonObject object;
    object.AddText("type", part.name)
        .AddNumber("size_bits", part.sizeBits)
        .AddNumber("size_bytes", part.sizeBits / 8)
        .AddNumber("word_bits", part.wordSize)
        .AddBool("extended", IsExtended(part));
    // Left out once they are not known: a part that stopped answering says nothing of them.
    if (programmer.optionBitsKnown) {
        JsonObject optionBits;
        optionBits.AddText("reset_active", programmer.resetPolarity == 1 ? "high" : "low");
        if (IsExtended(part)) {
            optionBits.AddText("express_output", programmer.expressOutput == 1 ? "serial" : "parallel");
            optionBits.AddText("busy_pin", programmer.busyPin == 1 ? "floating" : "pulled_down");
        }
        object.AddObject("option_bits", optionBits);
    }
    object.AddText("manufacturer_code", HexNumber(0xC9, 2))   // no other maker's part is identified
        .AddText("device_code", HexNumber(part.idCode, 2));
    return object;
}

}  // namespace

bool IdentifyPart(Programmer& programmer, const Console& console, const PromChain& chain) {
    const std::string failure = IdentifyPartInSocket(programmer);
    if (!failure.empty()) {
        console.Error(failure);
        return false;
    }
    ReportPart(programmer, console);
    if (chain.PartCount() == 1 && programmer.currentDevice->name != chain.Slot(0).type->name) {
        console.Error(chain.WrongTypeText(*programmer.currentDevice, 0));
        return false;
    }
    return true;
}

void ReportPart(const Programmer& programmer, const Console& console) {
    if (console.report) {
        console.report->SetPart(PartObject(programmer));
    }
}

bool CheckOptionBitsFit(const PromDevice& part, const OptionBitChoices& optionBits, const Console& console) {
    // Every extended part has the bits, the X and EL types as much as the V family.
    if (!IsExtended(part) && (optionBits.busyPulldown || optionBits.expressParallel)) {
        console.Error("the " + part.name + " has no busy-pin or express-output bit: leave out --busy and --output");
        return false;
    }
    return true;
}

bool CheckOptionBitsFitChain(const PromChain& chain, const OptionBitChoices& optionBits, const Console& console) {
    for (const ChainSlot& slot : chain.Slots()) {
        if (IsExtended(*slot.type)) {
            return true;
        }
    }
    if (optionBits.busyPulldown || optionBits.expressParallel) {
        console.Error("no part of the chain " + chain.OptionText() +
                      " has a busy-pin or express-output bit: leave out --busy and --output");
        return false;
    }
    return true;
}

OptionBitChoices PartOptionBits(const CommandLine& line, size_t index) {
    const bool hasBits = IsExtended(*line.chain.Slot(index).type);
    const auto choice = [&](const std::vector<std::optional<bool>>& places, const std::optional<bool>& forEvery) {
        return !places.empty() ? places[index] : hasBits ? forEvery : std::nullopt;
    };
    return {line.optionBits.resetLow, choice(line.busyPerPart, line.optionBits.busyPulldown),
            choice(line.outputPerPart, line.optionBits.expressParallel)};
}

std::vector<uint32_t> PartBits(const CommandLine& line) {
    std::vector<uint32_t> bits;
    for (size_t index = 0; index < line.chain.PartCount(); ++index) {
        bits.push_back(OptionsWord(PartOptionBits(line, index)));
    }
    return bits;
}

std::string OptionBitsText(const OptionBitChoices& optionBits) {
    std::string text = optionBits.resetLow.value_or(false) ? "reset=low" : "reset=high";
    if (optionBits.busyPulldown) {
        text += *optionBits.busyPulldown ? " busy=pulldown" : " busy=floating";
    }
    if (optionBits.expressParallel) {
        text += *optionBits.expressParallel ? " output=parallel" : " output=serial";
    }
    return text;
}

uint32_t OptionsWord(const OptionBitChoices& optionBits) {
    uint32_t options = PROGRAM_ARRAY;
    if (optionBits.resetLow.value_or(false)) {
        options |= PROGRAM_RESET_LOW;
    }
    if (optionBits.expressParallel.value_or(false)) {
        options |= PROGRAM_EXPRESS_PARALLEL;
    }
    if (optionBits.busyPulldown.value_or(false)) {
        options |= PROGRAM_BUSY_PULLDOWN;
    }
    return options;
}

bool LoadImageToWorkOn(const std::string& file, uint8_t* data, uint32_t capacity, const PromChain& chain,
                       const std::string& refusal, const Console& console, bool takeWarned, bool refuseOtherBitOrder) {
    const LoadedImage loaded = LoadImage(file, data, capacity, LoadTarget(chain), console);
    LoadOutcome outcome = loaded.outcome;
    if (outcome != LoadOutcome::Failed && loaded.otherBitOrder && refuseOtherBitOrder) {
        console.Error(file + " holds a bitstream in the other bit order: " + refusal);
        return false;
    }
    if (outcome == LoadOutcome::LoadedWithWarning && takeWarned) {
        outcome = LoadOutcome::Loaded;
    }
    if (outcome == LoadOutcome::LoadedWithWarning) {
        console.Error(file + " did not load whole: " + refusal);
    }
    return outcome == LoadOutcome::Loaded;
}

bool LoadPartImage(Programmer& programmer, const PromDevice& partType, const std::string& file,
                   const std::string& refusal, const Console& console, bool takeWarned, bool refuseOtherBitOrder) {
    if (!LoadImageToWorkOn(file, programmer.buffer.get(), programmer.GetBufferLength(), PromChain(partType, 1),
                           refusal, console, takeWarned, refuseOtherBitOrder)) {
        return false;
    }
    programmer.UpdateChecksum();
    if (console.report) {
        console.report->Fields().AddText("checksum", HexNumber(programmer.checksum, 4));
    }
    return true;
}

}  // namespace cli
