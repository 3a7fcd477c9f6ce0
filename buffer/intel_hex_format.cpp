// Intel Hex / MCS records, read and written through a RecordFile.
#include <algorithm>

#include "buffer/hex_text.h"
#include "buffer/record_file.h"
#include "buffer/record_integrity.h"

using namespace hex_text;

namespace {

constexpr size_t kRecordBytes = 16;
constexpr uint32_t kSegmentSize = 65536;

// The characters of one record after its ':' (length, offset, type, data, checksum).
constexpr size_t kLongestRecord = 2 * (1 + 2 + 1 + 255 + 1);

// The characters after its ':' that the reader takes of a record with this length field: the
// data bytes and checksum of a data record, or the four digits and checksum of an address record.
size_t RecordChars(uint8_t length) {
    return std::max<size_t>(2 * (1 + 2 + 1 + 2 + 1), 2 * (1 + 2 + 1 + size_t{length} + 1));
}

// One field byte from two characters: ((c1 x 16) OR (c2 AND 15)) AND 255.
uint8_t ReadFieldByte(RecordFile& file) {
    // A character past the end counts as 0; callers check AtEnd() before using the value.
    const int high = file.NextChar();
    const int low = file.NextChar();
    return FieldByte(high < 0 ? '0' : static_cast<uint8_t>(high), low < 0 ? '0' : static_cast<uint8_t>(low));
}

// Record fields taken in place from characters known to be there.
struct BlockFields {
    const uint8_t* next;

    uint8_t Byte() {
        const uint8_t value = FieldByteAt(next);
        next += 2;
        return value;
    }
    static bool CutShort() { return false; }

    // Decodes the next 32 characters into 16 bytes when all of them are hexadecimal digits;
    // false, with nothing read, when any is not.
    bool SixteenBytes(uint8_t* into) {
        if (!DecodeSixteen(next, into)) {
            return false;
        }
        next += 32;
        return true;
    }
};

// Record fields read from the file, which may end anywhere.
struct FileFields {
    RecordFile& file;

    uint8_t Byte() { return static_cast<uint8_t>(file.ReadHexField(1)); }
    bool CutShort() const { return file.AtEnd(); }
    static bool SixteenBytes(uint8_t*) { return false; }
};

struct Reading {
    uint8_t* data;
    uint32_t capacity;
    uint32_t& status;
    RecordIntegrity integrity;
    uint32_t base = 0;     // from the last segment (02) or linear (04) address record
};

// Reads one record after its ':'; false when the reading must end: at the end record, or at a
// record cut short or with a wrong checksum.
template <typename Fields>
bool ReadRecord(Fields& fields, Reading& reading) {
    const uint8_t length = fields.Byte();
    const uint8_t offsetHigh = fields.Byte();
    const uint8_t offsetLow = fields.Byte();
    const uint8_t type = fields.Byte();
    if (fields.CutShort()) {
        // Cut short before its type is known: it may have been a data record.
        reading.status = STATUS_CHECKSUM;
        return false;
    }
    if (type == 0) {
        uint32_t sum = uint32_t{length} + offsetHigh + offsetLow;
        // Addresses wrap at 4 GiB, as linear addresses of the format do.
        const uint32_t address = reading.base + (uint32_t{offsetHigh} << 8 | offsetLow);
        uint32_t k = 0;
        // The usual record: sixteen bytes of plain digits, wholly in the buffer, where no record
        // has given a value yet.
        if (length == 16 && uint64_t{address} + 16 <= reading.capacity &&
            reading.integrity.NoneOfSixteenGiven(address) && fields.SixteenBytes(reading.data + address)) {
            sum += SumOfSixteen(reading.data + address);
            reading.integrity.GiveSixteen(address);
            k = 16;
        }
        for (; k < length; ++k) {
            const uint8_t value = fields.Byte();
            if (fields.CutShort()) {
                reading.status = STATUS_CHECKSUM;
                return false;
            }
            sum += value;
            const uint32_t target = address + k;
            if (target < reading.capacity) {
                reading.integrity.Store(reading.data, target, value);
            } else {
                reading.integrity.Drop();
                reading.status = STATUS_ADDRESS_RANGE;   // dropped, but the user must hear of it
            }
        }
        const uint8_t checksum = fields.Byte();
        if (fields.CutShort() || ((sum + checksum) & 0xFFu) != 0) {
            reading.status = STATUS_CHECKSUM;
            return false;
        }
    } else if (type == 1) {
        return false;
    } else if (type == 2 || type == 4) {
        const uint8_t high = fields.Byte();
        const uint32_t value = uint32_t{high} << 8 | fields.Byte();
        reading.base = type == 2 ? value << 4 : value << 16;
        fields.Byte();   // address records' checksums are not checked
    } else {
        // Another type is passed over whole, its checksum unchecked.
        for (uint32_t k = 0; k <= length; ++k) {
            fields.Byte();
        }
    }
    // A data record may be empty (some tools write one where a section ends): only the end
    // record ends the file.
    return true;
}

uint32_t ReadIntelHex(RecordFile& file, uint8_t* data, uint32_t capacity, uint32_t& status) {
    if (data == nullptr) {
        return 0;
    }
    file.SeekToStart();
    Reading reading{data, capacity, status, RecordIntegrity(capacity)};
    bool endedByRecord = false;
    // Kept apart from the reading's state, which the compiler may then keep in registers.
    bool textSkipped = false;
    while (file.SkipPast(':', textSkipped)) {
        bool goOn = false;
        // A record that lies wholly in the read block (any record can, or this one by its length
        // field) is decoded there in place; the few that cross a block's end, or are cut short
        // by the file's, go character by character.
        const uint8_t* const unread = file.Unread();
        const size_t left = file.UnreadCount();
        if (left >= kLongestRecord || (left >= 2 && left >= RecordChars(FieldByteAt(unread)))) {
            BlockFields fields{unread};
            goOn = ReadRecord(fields, reading);
            file.Take(static_cast<size_t>(fields.next - unread));
        } else {
            FileFields fields{file};
            goOn = ReadRecord(fields, reading);
        }
        if (!goOn) {
            endedByRecord = true;
            break;
        }
    }
    reading.integrity.textOutsideRecords = textSkipped;
    if (endedByRecord && status == STATUS_NONE) {
        // After the end record's checksum nothing but line ends may follow.
        file.NextChar();
        file.NextChar();
        reading.integrity.ended = true;
        reading.integrity.textOutsideRecords = textSkipped || !file.RestIsBlank();
    }
    reading.integrity.Finish(status);
    return reading.integrity.Count();
}

uint32_t WriteIntelHex(RecordFile& file, const uint8_t* data, uint32_t capacity) {
    if (data == nullptr) {
        return 0;
    }
    for (uint64_t address = 0; address < capacity; address += kRecordBytes) {
        const auto segment = static_cast<uint32_t>(address / kSegmentSize);
        const auto offset = static_cast<uint32_t>(address % kSegmentSize);
        char* out = file.ReserveOutput(2 * kMaxLineLength);
        if (offset == 0 && segment > 0) {
            out = PutText(out, ":02000004");
            out = PutByte(out, segment >> 8);
            out = PutByte(out, segment & 0xFF);
            out = PutByte(out, (0u - (2 + 4 + (segment >> 8) + (segment & 0xFF))) & 0xFF);
            out = PutLineEnd(out);
        }
        const auto length = static_cast<uint32_t>(std::min<uint64_t>(kRecordBytes, capacity - address));
        uint32_t sum = length + (offset >> 8) + (offset & 0xFF);
        *out++ = ':';
        out = PutByte(out, length);
        out = PutByte(out, offset >> 8);
        out = PutByte(out, offset & 0xFF);
        out = PutText(out, "00");
        out = length == kRecordBytes ? PutFullRecordData<kRecordBytes>(out, data + address, sum)
                                     : PutBytes(out, data + address, length, sum);
        out = PutByte(out, (0u - sum) & 0xFF);
        out = PutLineEnd(out);
        file.CommitOutput(out);
    }
    // The end record is written in lower case, as the station always has.
    char* out = file.ReserveOutput(kMaxLineLength);
    file.CommitOutput(PutText(out, ":00000001ff"));
    file.FlushOutput();
    return capacity;
}

}  // namespace

uint32_t RecordFile::TransferIntelHex(uint8_t* data, uint32_t capacity, uint32_t& status, uint16_t direction) {
    if (direction == TRANSFER_READ) {
        return ReadIntelHex(*this, data, capacity, status);
    }
    return direction == TRANSFER_WRITE ? WriteIntelHex(*this, data, capacity) : 0;
}

uint16_t RecordFile::ReadHexField(int n) {
    uint16_t value = 0;
    for (int i = 0; i < n; ++i) {
        value = static_cast<uint16_t>((value << 8) | ReadFieldByte(*this));
    }
    return value;
}
