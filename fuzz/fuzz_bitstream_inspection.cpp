// Any buffer, as a part read back may hold: the inspection stays inside it (the sanitizers
// watch that) and says nothing of it that lies outside. The same bytes each reversed hold the
// bitstream in the other order: whatever one finds, the other finds too.
#include <cstdlib>
#include <vector>

#include "buffer/bitstream_file.h"
#include "buffer/bitstream_inspection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const auto length = static_cast<uint32_t>(size);
    const BitstreamInspection found = InspectBitstream(bytes, length);
    const bool inside = found.erasedFrom <= length && (!found.packetsEnd || *found.packetsEnd <= length) &&
                        (found.kind != BitstreamKind::SyncWord || found.syncOffset + 4 <= length) &&
                        (found.kind == BitstreamKind::None || found.headerOffset < length);
    const bool endKnownOrPast =
        found.kind != BitstreamKind::SyncWord || found.packetsEnd.has_value() != found.runsPastEnd;

    std::vector<uint8_t> reversed(bytes, bytes + size);
    ReverseBitsOfEachByte(reversed.data(), reversed.size());
    const BitstreamInspection other = InspectBitstream(reversed.data(), length);
    // Found in the other order, it is what the reversed bytes hold in the PROM's order.
    const bool mirrored =
        found.kind == BitstreamKind::None ||
        (other.kind != BitstreamKind::None &&
         (found.order == BitOrder::Reversed || (other.order == BitOrder::Reversed && other.kind == found.kind)));
    if (!inside || !endKnownOrPast || !mirrored || InspectionLines(found).size() < 2) {
        std::abort();
    }
    return 0;
}
