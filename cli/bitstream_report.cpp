#include "cli/bitstream_report.h"

#include "buffer/bitstream_inspection.h"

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
    }
    return object;
}

}  // namespace

void ShowInspection(const uint8_t* data, uint32_t size, const Console& console) {
    const BitstreamInspection found = InspectBitstream(data, size);
    for (const std::string& line : InspectionLines(found)) {
        console.out << line << '\n';
    }
    if (console.report) {
        console.report->Fields().AddObject("bitstream", InspectionObject(found));
    }
}

}  // namespace cli
