// Raw binary images, read and written through a RecordFile.
#include "buffer/record_file.h"

namespace {

uint32_t ReadBinary(RecordFile& file, uint8_t* data, uint32_t capacity) {
    if (data == nullptr) {
        return 0;
    }
    const size_t got = file.ReadBytes(data, capacity);
    if (const auto length = file.KnownLength()) {
        return SaturatedCount(*length);
    }
    // Not a plain file (a pipe, a device): its length is what it delivers.
    uint8_t probe = 0;
    return SaturatedCount(got + file.ReadBytes(&probe, 1));
}

uint32_t WriteBinary(RecordFile& file, const uint8_t* data, uint32_t capacity) {
    if (data == nullptr) {
        return 0;
    }
    file.WriteBytes(data, capacity);
    file.FlushOutput();
    return capacity;
}

}  // namespace

uint32_t RecordFile::TransferBinary(uint8_t* data, uint32_t capacity, uint16_t direction) {
    if (direction == TRANSFER_READ) {
        return ReadBinary(*this, data, capacity);
    }
    return direction == TRANSFER_WRITE ? WriteBinary(*this, data, capacity) : 0;
}
