#include "cli/image_files.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "buffer/bitstream_inspection.h"
#include "buffer/bitstream_refusal.h"
#include "buffer/chain_refusal.h"
#include "buffer/chain_slices.h"
#include "buffer/record_transfer.h"

namespace cli {
namespace {

RecordFormat FormatOf(const std::string& path, const Console& console) {
    if (IsStandardStream(path)) {
        return console.standard.format;
    }
    return FormatForFileName(std::filesystem::path(path).filename().string());
}

std::string WithReason(const std::string& text, const std::string& path, const std::string& reason) {
    std::string line = text + ": " + path;
    if (!reason.empty()) {
        line += " (" + reason + ")";
    }
    return line;
}

// Standard input is read whole first: a binary image is as long as what arrives.
LoadResult LoadStandardInput(uint8_t* data, uint32_t capacity, const Console& console) {
    std::string bytes;
    // A chain's record file is as much larger as its buffer: some three characters a byte.
    const size_t limit = std::max(kStandardInputLimit, size_t{capacity} * 4);
    const StreamRead read = ReadWholeStream(*console.standard.in, bytes, limit);
    if (read != StreamRead::Whole) {
        LoadResult result;
        result.opened = true;
        result.fileError = read == StreamRead::TooLarge
                               ? "standard input holds more than " + std::to_string(limit >> 20) +
                                     " MiB, more than a record file of " +
                                     (limit == kStandardInputLimit ? "any PROM" : "the chain")
                               : "Read error on standard input";
        return result;
    }
    return LoadRecordBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), console.standard.format,
                           data, capacity);
}

// The whole file at once, so that a failed write is known before the command reports success.
bool SaveToStandardOutput(const uint8_t* data, uint32_t capacity, const Console& console) {
    const std::string contents = RecordFileContents(console.standard.format, data, capacity);
    std::ostream& out = *console.standard.out;
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.flush();
    if (!out) {
        console.Error("File could not be written: standard output");
        return false;
    }
    return true;
}

// Why a file too large for the target is refused; empty when it is not refused for that.
std::string TooLargeRefusal(const LoadResult& result, const std::string& path, uint32_t capacity,
                            const LoadTarget& target) {
    const PromChain& chain = target.chain;
    if (result.bitstream && !result.bitstream->problem.empty()) {
        return BitstreamRefusal(result, path, capacity, nullptr);
    }
    if (target.slot) {
        return SlotRefusal(result, path, chain, *target.slot);
    }
    if (chain.PartCount() > 1) {
        return ChainRefusal(result, path, chain);
    }
    const PromDevice* part = chain.Empty() ? nullptr : chain.Slot(0).type;
    std::string refusal = BitstreamRefusal(result, path, capacity, part);
    if (!refusal.empty() && part) {
        if (const std::string option = ShortestChainOption(*part, result.dataEnd); !option.empty()) {
            refusal += " (" + option + ")";
        }
    }
    return refusal;
}

}  // namespace

bool CheckLoadName(const std::string& path, const Console& console) {
    if (FormatOf(path, console) != RecordFormat::Unknown) {
        return true;
    }
    console.Error("Valid filetypes are [mcs], [exo] and [bin]");
    return false;
}

bool CheckSaveName(const std::string& path, const Console& console) {
    if (CanSaveAs(FormatOf(path, console))) {
        return true;
    }
    console.Error("Valid filetypes are [mcs], [hex], [exo], or [bin]");
    return false;
}

platform::LargeBuffer ErasedBuffer(uint32_t bytes) {
    platform::LargeBuffer buffer(bytes);
    std::fill_n(buffer.data(), bytes, uint8_t{0xFF});
    return buffer;
}

LoadedImage LoadImage(const std::string& path, uint8_t* data, uint32_t capacity, const LoadTarget& target,
                      const Console& console) {
    LoadedImage loaded;
    if (!CheckLoadName(path, console)) {
        return loaded;
    }
    const LoadResult result = IsStandardStream(path) ? LoadStandardInput(data, capacity, console)
                                                     : LoadRecordFile(path, data, capacity);
    if (!result.opened) {
        console.Error(WithReason("File could not be Opened", path, result.fileError));
        return loaded;
    }
    if (!result.fileError.empty()) {
        console.Error(WithReason("File could not be read", path, result.fileError));
        return loaded;
    }
    if (const std::string refusal = TooLargeRefusal(result, path, capacity, target); !refusal.empty()) {
        console.Error(refusal);
        return loaded;
    }
    if (result.HoldsNoData()) {
        console.Error(std::string(kNoDataRecordsText) + ": " + path);
        return loaded;
    }
    if (result.bitstream) {
        loaded.design = result.bitstream->design;
    }
    loaded.outcome = LoadOutcome::Loaded;
    if (result.warning != LoadWarning::None) {
        console.Warning(LoadWarningText(result.warning));
        loaded.outcome = LoadOutcome::LoadedWithWarning;
    }
    if (target.tellOtherBitOrder && HoldsOtherBitOrder(data, capacity)) {
        console.Warning(path + " holds " + kOtherBitOrderText +
                        " ('promtool convert IN OUT --swap-bits' writes the PROM's order)");
        loaded.otherBitOrder = true;
    }
    return loaded;
}

int LoadedStatus(const LoadedImage& loaded) {
    const bool warned = loaded.outcome == LoadOutcome::LoadedWithWarning || loaded.otherBitOrder;
    return warned ? kExitLoadWarning : kExitSuccess;
}

void ShowDesign(const std::optional<BitstreamDesign>& design, const Console& console) {
    if (!design) {
        return;
    }
    for (const std::string& line : DesignLines(*design)) {
        console.out << line << '\n';
    }
    if (console.report) {
        JsonObject object;
        for (const auto& [key, value] : {std::pair{"name", &design->name}, std::pair{"fpga_part", &design->fpgaPart},
                                         std::pair{"date", &design->date}, std::pair{"time", &design->time}}) {
            if (value->empty()) {
                object.AddNull(key);
            } else {
                object.AddText(key, *value);
            }
        }
        console.report->Fields().AddObject("design", object);
    }
}

bool SaveImage(const std::string& path, const uint8_t* data, uint32_t capacity, RecordFile::Durability durability,
               const Console& console) {
    if (IsStandardStream(path)) {
        return SaveToStandardOutput(data, capacity, console);
    }
    const SaveResult result = SaveRecordFile(path, data, capacity, durability);
    switch (result.outcome) {
    case SaveOutcome::Saved:
        return true;
    case SaveOutcome::UnknownFormat:
        return CheckSaveName(path, console);
    case SaveOutcome::NotCreated:
        console.Error(WithReason("File could not be created", path, result.errorText));
        return false;
    case SaveOutcome::WriteFailed:
        console.Error(WithReason("File could not be written", path, result.errorText));
        return false;
    }
    return false;
}

std::string ChecksumLine(uint16_t checksum) {
    return "Checksum: " + HexNumber(checksum, 4);
}

void ShowChecksum(uint16_t checksum, const Console& console) {
    console.out << ChecksumLine(checksum) << '\n';
    if (console.report) {
        console.report->Fields().AddText("checksum", HexNumber(checksum, 4));
    }
}

void ShowSliceChecksums(const PromChain& chain, const uint8_t* data, const Console& console) {
    if (chain.PartCount() < 2) {
        return;
    }
    std::vector<JsonObject> parts;
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        const ChainSlot& slot = chain.Slot(index);
        console.out << SliceLine(chain, index, data) << '\n';
        parts.push_back(JsonObject()
                            .AddNumber("part", static_cast<int64_t>(index + 1))
                            .AddText("type", slot.type->name)
                            .AddNumber("first", slot.first)
                            .AddNumber("bytes", slot.bytes)
                            .AddText("checksum", HexNumber(SliceChecksum(chain, index, data), 4)));
    }
    if (console.report) {
        console.report->Fields().AddArray("parts", parts);
    }
}

}  // namespace cli
