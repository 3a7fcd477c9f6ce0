// Any buffer, as a part read back may hold: the inspection stays inside it (the sanitizers
// watch that) and says nothing of it that lies outside.
#include <cstdlib>

#include "buffer/bitstream_inspection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const auto length = static_cast<uint32_t>(size);
    const BitstreamInspection found = InspectBitstream(bytes, length);
    const bool inside = found.erasedFrom <= length && (!found.packetsEnd || *found.packetsEnd <= length) &&
                        (found.kind != BitstreamKind::SyncWord || found.syncOffset + 4 <= length);
    const bool endKnownOrPast =
        found.kind != BitstreamKind::SyncWord || found.packetsEnd.has_value() != found.runsPastEnd;
    if (!inside || !endKnownOrPast || InspectionLines(found).size() < 2) {
        std::abort();
    }
    return 0;
}
