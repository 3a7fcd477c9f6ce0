#include "cli/bitstream_report.h"

#include "buffer/bitstream_inspection.h"
#include "buffer/chain_inspection.h"

namespace cli {
namespace {

const char* KindName(BitstreamKind kind) {
    switch (kind) {
    case BitstreamKind::LengthCount:
        return "length_count";
    case BitstreamKind::SyncWord:
        return "sync_word";
    case BitstreamKind::None:
        break;
    }
    return "none";
}

JsonObject& AddOptionalNumber(JsonObject& object, const char* key, const std::optional<uint64_t>& number) {
    return number ? object.AddNumber(key, static_cast<int64_t>(*number)) : object.AddNull(key);
}

JsonObject InspectionObject(const BitstreamInspection& found) {
    JsonObject object;
    object.AddText("kind", KindName(found.kind))
        .AddNumber("buffer_bytes", found.bufferBytes)
        .AddNumber("erased_from", found.erasedFrom);
    if (found.kind == BitstreamKind::LengthCount) {
        object.AddNumber("length_count_bits", found.lengthCountBits);
    } else if (found.kind == BitstreamKind::SyncWord) {
        object.AddNumber("sync_offset", found.syncOffset);
        if (found.idcode) {
            object.AddText("idcode", HexNumber(*found.idcode, 8));
        } else {
            object.AddNull("idcode");
        }
        AddOptionalNumber(object, "type2_words", found.type2Words);
        AddOptionalNumber(object, "packets_end", found.packetsEnd);
    }
    if (found.kind != BitstreamKind::None) {
        object.AddBool("runs_past_end", found.runsPastEnd);
        object.AddText("bit_order", found.order == BitOrder::Reversed ? "reversed" : "as_taken");
    }
    return object;
}

// Parts counted from 1, as the lines name them.
JsonObject ChainObject(const ChainInspection& found) {
    JsonObject object;
    const auto part = [](const std::optional<size_t>& index) {
        return index ? std::optional<uint64_t>(*index + 1) : std::nullopt;
    };
    AddOptionalNumber(object, "start_part", part(found.startPart));
    AddOptionalNumber(object, "end", found.end);
    AddOptionalNumber(object, "data_past_end", found.dataPastEnd);
    return object;
}

}  // namespace

void ShowInspection(const uint8_t* data, uint32_t size, const PromChain& chain, const Console& console) {
    const bool acrossParts = chain.PartCount() > 1;
    const ChainInspection across = acrossParts ? InspectChain(chain, data) : ChainInspection{};
    const BitstreamInspection found = acrossParts ? across.bitstream : InspectBitstream(data, size);
    for (const std::string& line : InspectionLines(found)) {
        console.out << line << '\n';
    }
    if (acrossParts) {
        for (const std::string& line : ChainInspectionLines(chain, across)) {
            console.out << line << '\n';
        }
    }
    if (console.report) {
        console.report->Fields().AddObject("bitstream", InspectionObject(found));
        if (acrossParts) {
            console.report->Fields().AddObject("chain", ChainObject(across));
        }
    }
}

}  // namespace cli
