/*
 * Finds how far an Intel Hex or S-record file's data records reach by reading only each record's
 * header. Each function first rewinds the shared RecordFile with SeekToStart, so any position an
 * earlier reader left is dropped. Each SkipPast then passes over the previous record's data and
 * checksum on its way to the next start character; the textSkipped flag it sets is not used here.
 */
#include "buffer/record_extent.h"

#include <algorithm>

uint64_t IntelHexDataEnd(RecordFile& file) {
    file.SeekToStart();
    uint64_t end = 0;
    uint32_t base = 0;
    bool textSkipped = false;
    while (file.SkipPast(':', textSkipped)) {
        const uint32_t length = file.ReadHexField(1);
        const uint32_t offset = file.ReadHexField(2);
        const uint32_t type = file.ReadHexField(1);
        // A header cut short by the end of the file stops the scan, and so does an end record
        // (type 1). Other record types are passed over by the next SkipPast.
        if (file.AtEnd() || type == 1) {
            break;
        }
        if (type == 0) {
            // Addresses wrap at 4 GiB, as the reader's do.
            end = std::max(end, uint64_t{base + offset} + length);
        } else if (type == 2 || type == 4) {
            const uint32_t value = file.ReadHexField(2);
            // Type 2 gives a segment base (value × 16); type 4 gives the upper half of a linear
            // address. For example, 0x1234 as type 4 makes the base 0x12340000.
            base = type == 2 ? value << 4 : value << 16;
        }
    }
    return end;
}

uint64_t SRecordDataEnd(RecordFile& file) {
    file.SeekToStart();
    uint64_t end = 0;
    bool textSkipped = false;
    while (file.SkipPast('S', textSkipped)) {
        const int type = file.NextChar();
        if (type == '0' || type == '5' || type == '6') {
            continue;   // a header or a record count
        }
        if (type < '1' || type > '3') {
            break;   // an end record, or no record
        }
        // S1, S2 and S3 carry 2, 3 and 4 address bytes: for '2', '2' - '0' + 1 = 3.
        const uint32_t addressBytes = static_cast<uint32_t>(type - '0') + 1;
        const uint32_t byteCount = file.ReadHexField(1);
        uint32_t address = 0;
        for (uint32_t i = 0; i < addressBytes; ++i) {
            address = address << 8 | file.ReadHexField(1);
        }
        if (file.AtEnd()) {
            break;
        }
        // The byte count covers the address, the data and the checksum. An S1 record with count
        // 0x13 = 19 holds 19 - 2 - 1 = 16 data bytes, so its data end at address + 16; a record
        // with no data bytes adds nothing.
        if (byteCount > addressBytes + 1) {
            end = std::max(end, uint64_t{address} + byteCount - addressBytes - 1);
        }
    }
    return end;
}
