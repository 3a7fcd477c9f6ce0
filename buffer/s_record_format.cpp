// Motorola S-records, read and written through a RecordFile.
#include <algorithm>

#include "buffer/hex_text.h"
#include "buffer/record_file.h"
#include "buffer/record_integrity.h"

using namespace hex_text;

namespace {

constexpr size_t kRecordBytes = 32;

uint8_t ReadByte(RecordFile& file) {
    const unsigned high = HexValue(file.NextChar());
    const unsigned low = HexValue(file.NextChar());
    return static_cast<uint8_t>(high * 16 + low);
}

// Moves past a record's byte count and the bytes it counts.
void SkipRecord(RecordFile& file) {
    const uint32_t byteCount = ReadByte(file);
    for (uint32_t i = 0; i < byteCount && !file.AtEnd(); ++i) {
        ReadByte(file);
    }
}

// The count of an S5 (16-bit) or S6 (24-bit) record, after its type.
uint32_t RecordCount(RecordFile& file, int type) {
    const uint32_t byteCount = ReadByte(file);
    const uint32_t countBytes = type == '5' ? 2 : 3;
    uint32_t value = 0;
    for (uint32_t i = 0; i < countBytes; ++i) {
        value = (value << 8) | ReadByte(file);
    }
    for (uint32_t i = countBytes; i < byteCount; ++i) {
        ReadByte(file);   // the checksum
    }
    return value;
}

uint32_t ReadSRecord(RecordFile& file, uint8_t* data, uint32_t capacity, uint32_t& status) {
    if (data == nullptr) {
        return 0;
    }
    file.SeekToStart();
    uint32_t dataRecords = 0;
    RecordIntegrity integrity(capacity);
    bool endRecord = false;
    while (file.SkipPast('S', integrity.textOutsideRecords)) {
        const int type = file.NextChar();
        if (type == '5' || type == '6') {
            // A record count (which some tools write instead of an end record) says the file
            // was written to its end, and how many data records it holds.
            integrity.ended = true;
            integrity.countMismatch = integrity.countMismatch || RecordCount(file, type) != dataRecords;
            continue;
        }
        if (type == '0') {
            SkipRecord(file);   // the header carries no data
            continue;
        }
        if (type < 0) {
            break;   // the file ends after the 'S'
        }
        if (type < '1' || type > '3') {
            // S7, S8, S9 end the data, and so does anything unknown; an 'S' without a type
            // digit is no record at all.
            integrity.ended = true;
            endRecord = true;
            integrity.textOutsideRecords = integrity.textOutsideRecords || type < '0' || type > '9';
            break;
        }
        ++dataRecords;
        const uint32_t addressBytes = static_cast<uint32_t>(type - '0') + 1;
        const uint32_t byteCount = ReadByte(file);
        uint32_t sum = byteCount;
        uint32_t address = 0;
        for (uint32_t i = 0; i < addressBytes; ++i) {
            const uint8_t value = ReadByte(file);
            address = (address << 8) | value;
            sum += value;
        }
        if (file.AtEnd()) {
            status = STATUS_CHECKSUM;
            break;
        }
        // A byte count too small for the address holds no data.
        const uint32_t dataBytes = byteCount > addressBytes ? byteCount - addressBytes - 1 : 0;
        uint32_t k = 0;
        // Sixteen bytes at a time where their digits are plain and in the read block, and they lie
        // wholly in the buffer where no record gave a value yet: decoded in place.
        while (dataBytes - k >= 16 && file.UnreadCount() >= 32 && uint64_t{address} + k + 16 <= capacity &&
               integrity.NoneOfSixteenGiven(address + k) && DecodeSixteen(file.Unread(), data + address + k)) {
            sum += SumOfSixteen(data + address + k);
            integrity.GiveSixteen(address + k);
            file.Take(32);
            k += 16;
        }
        for (; k < dataBytes; ++k) {
            const uint64_t target = uint64_t{address} + k;
            if (target >= capacity) {
                // The count then passes the capacity when the buffer was full: a file for a larger part.
                integrity.Drop();
                status = STATUS_ADDRESS_RANGE;
                return integrity.Count();
            }
            const uint8_t value = ReadByte(file);
            if (file.AtEnd()) {
                status = STATUS_CHECKSUM;
                return integrity.Count();
            }
            integrity.Store(data, static_cast<uint32_t>(target), value);
            sum += value;
        }
        const uint8_t checksum = ReadByte(file);
        if (file.AtEnd() || checksum != static_cast<uint8_t>(~sum)) {
            status = STATUS_CHECKSUM;
            break;
        }
    }
    if (endRecord && status == STATUS_NONE) {
        // After the end record nothing but line ends may follow.
        SkipRecord(file);
        integrity.textOutsideRecords = integrity.textOutsideRecords || !file.RestIsBlank();
    }
    integrity.Finish(status);
    return integrity.Count();
}

uint32_t WriteSRecord(RecordFile& file, const uint8_t* data, uint32_t capacity) {
    if (data == nullptr) {
        return 0;
    }
    file.SeekToStart();
    for (uint64_t address = 0; address < capacity; address += kRecordBytes) {
        const auto length = static_cast<uint32_t>(std::min<uint64_t>(kRecordBytes, capacity - address));
        const uint32_t byteCount = length + 5;
        uint32_t sum = byteCount;
        char* out = file.ReserveOutput(kMaxLineLength);
        out = PutText(out, "S3");
        out = PutByte(out, byteCount);
        for (int shift = 24; shift >= 0; shift -= 8) {
            const auto value = static_cast<uint32_t>(address >> shift) & 0xFF;
            sum += value;
            out = PutByte(out, value);
        }
        out = length == kRecordBytes ? PutFullRecordData<kRecordBytes>(out, data + address, sum)
                                     : PutBytes(out, data + address, length, sum);
        out = PutByte(out, ~sum & 0xFF);
        out = PutLineEnd(out);
        file.CommitOutput(out);
    }
    char* out = file.ReserveOutput(kMaxLineLength);
    file.CommitOutput(PutText(out, "S9030000FC"));
    file.FlushOutput();
    return capacity;
}

}  // namespace

uint32_t RecordFile::TransferSRecord(uint8_t* data, uint32_t capacity, uint32_t& status, uint16_t direction) {
    if (direction == TRANSFER_READ) {
        return ReadSRecord(*this, data, capacity, status);
    }
    return direction == TRANSFER_WRITE ? WriteSRecord(*this, data, capacity) : 0;
}
