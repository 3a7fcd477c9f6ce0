#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "buffer/bitstream_file.h"
#include "platform/file_handle.h"
#include "platform/large_buffer.h"

// Status values the record readers report (the caller sets the status to STATUS_NONE first).
constexpr uint32_t STATUS_NONE = 0;
constexpr uint32_t STATUS_ADDRESS_RANGE = 1;   // a data byte's address lies at or beyond the capacity
constexpr uint32_t STATUS_CHECKSUM = 2;        // a record's checksum did not match, or it was cut short
constexpr uint32_t STATUS_NO_END_RECORD = 3;   // the file ended before an end record: it may have been cut short
constexpr uint32_t STATUS_NOT_RECORDS = 4;     // text that is not a record: a line that lost its start, records after the end
constexpr uint32_t STATUS_RECORD_COUNT = 5;    // an S-record count that does not match the data records
constexpr uint32_t STATUS_OVERLAP = 6;         // records that give one address two different values

// Transfer directions.
constexpr uint16_t TRANSFER_READ = 0;
constexpr uint16_t TRANSFER_WRITE = 1;

// A reader's count of data bytes, or a file's length, held at 0xFFFFFFFF when larger.
inline uint32_t SaturatedCount(uint64_t count) {
    return count < UINT32_MAX ? static_cast<uint32_t>(count) : UINT32_MAX;
}

// A file opened in binary mode through which the data buffer is read from and written to
// Intel Hex / MCS, Motorola S-record and raw binary files, and read from bitstream files (.bit
// and .rbt). This is the buffered file; each format's reading (and writing) is in its own file
// (intel_hex_format.cpp, s_record_format.cpp, binary_format.cpp, bit_file_format.cpp,
// rawbits_format.cpp), on the character and block access below.
//
// Errors of the file layer are recorded, not thrown: a read error ends the reading as the end
// of the file would, a write error drops the rest of the output, and HasError() / ErrorText()
// tell the caller what went wrong. Reading and writing go through block buffers of their own.
class RecordFile {
public:
    // The size of the read and the write block: large enough to keep system calls rare and let
    // the system keep a file's data in large pieces, small enough that any file is read in
    // bounded memory.
    static constexpr size_t kBlockSize = 256 * 1024;

    // TruncateExisting: the file must exist; it is emptied and written where it stands.
    enum class CreateMode { ReplaceExisting, MustBeNew, TruncateExisting };
    // OnDisk: closing a written file waits until its data is on the disk. InCache: closing
    // leaves that to the system, as most command-line tools do.
    enum class Durability { OnDisk, InCache };

    RecordFile();
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens an existing file for reading. False (with the error recorded) when it cannot be
    // opened or is a directory.
    bool Open(const std::string& path);
    // Reads `size` bytes already in memory as if they were a file of that content; the caller
    // keeps them alive until Close. For readers of records that never touch the disk (the
    // fuzz targets, which would otherwise spend most of their time in system calls).
    bool OpenInMemory(const uint8_t* bytes, size_t size);
    // Creates a file for writing; ReplaceExisting truncates an existing file, MustBeNew fails
    // when the name exists, TruncateExisting when it does not.
    bool Create(const std::string& path, CreateMode mode = CreateMode::ReplaceExisting,
                Durability durability = Durability::OnDisk);
    // Writes into `into` (emptied first) instead of a file, for output that goes to a stream;
    // the caller keeps it alive until Close.
    bool CreateInMemory(std::string& into);
    // Writes out what is buffered, commits a written file to the disk (Durability::OnDisk) and
    // closes it. False when anything failed since the file was opened (see ErrorText()).
    bool Close();
    bool IsOpen() const { return file_.IsOpen() || memory_ != nullptr || memoryOutput_ != nullptr; }

    bool HasError() const { return errorNumber_ != 0; }
    // Names the first error since the file was opened, e.g. "Write error: No space left on
    // device"; empty when there was none.
    std::string ErrorText() const;
    // The errno value of that error; 0 when there was none.
    int ErrorNumber() const { return errorNumber_; }

    // direction TRANSFER_READ: reads the file into data[0, capacity) and returns the number of
    // data bytes met in the file, an address that records give twice counted once, possibly
    // setting status; more than the capacity only when data lay beyond it. TRANSFER_WRITE:
    // writes the whole buffer and returns the capacity. Any other direction does nothing and
    // returns 0.
    // Each is defined with its format.
    uint32_t TransferIntelHex(uint8_t* data, uint32_t capacity, uint32_t& status, uint16_t direction);
    uint32_t TransferSRecord(uint8_t* data, uint32_t capacity, uint32_t& status, uint16_t direction);
    // Read returns the length of the whole file (0xFFFFFFFF for anything longer).
    uint32_t TransferBinary(uint8_t* data, uint32_t capacity, uint16_t direction);

    // Bitstream files, read only. The bitstream goes into data[0, capacity) bit-reversed per
    // byte (see ReversedBits); the buffer is not touched when the file is refused or the
    // bitstream is larger than the capacity. Each is defined with its format.
    BitstreamRead ReadBitFile(uint8_t* data, uint32_t capacity);
    BitstreamRead ReadRawBitsFile(uint8_t* data, uint32_t capacity);

    // Reads 2 x n characters as n big-endian bytes of an Intel Hex record. Characters that are
    // not hexadecimal digits keep their character code; see AtEnd() for a field cut short.
    // Defined with the Intel Hex format.
    uint16_t ReadHexField(int n);

    // --- Reading

    // Back to the first byte; a writer first writes out what it has buffered.
    void SeekToStart();
    // Next character of the file, or -1 at its end.
    int NextChar() {
        if (readPos_ == readEnd_ && !FillReadBuffer()) {
            return -1;
        }
        return readData_[readPos_++];
    }
    // Moves past the next `start` character; false when the file ends first. `textSkipped` is
    // set when anything but line ends and blanks stood before it (a record that lost its start
    // character, a line of something else). Inline: the readers call it for every record, which
    // mostly starts right after a line end.
    bool SkipPast(char start, bool& textSkipped) {
        for (size_t pos = readPos_, stop = std::min(readPos_ + 3, readEnd_); pos < stop; ++pos) {
            if (readData_[pos] == static_cast<uint8_t>(start)) {
                readPos_ = pos + 1;
                return true;
            }
            if (readData_[pos] != '\r' && readData_[pos] != '\n') {
                break;
            }
        }
        return SearchPast(start, textSkipped);
    }
    // True when nothing but line ends and blanks is left to read.
    bool RestIsBlank();
    // Reads up to `size` bytes; returns how many were read.
    size_t ReadBytes(uint8_t* into, size_t size);
    // True once a read met the end of the file (or a read error).
    bool AtEnd() const { return atEnd_; }
    // The characters already in the read block and not yet taken, for readers that decode in
    // place: Unread()[0, UnreadCount()). Take(n) moves past n of them.
    const uint8_t* Unread() const { return readData_ + readPos_; }
    size_t UnreadCount() const { return readEnd_ - readPos_; }
    void Take(size_t count) { readPos_ += count; }
    // The length of the whole file when it is known without reading it (an in-memory or a
    // plain file); nothing for a pipe or a device.
    std::optional<uint64_t> KnownLength() const;

    // --- Writing

    // Room for `size` more characters in the write buffer; hand the end back to CommitOutput.
    // Inline: the writers call both for every line.
    char* ReserveOutput(size_t size) {
        if (kBlockSize - writeEnd_ < size) {
            FlushOutput();
        }
        return reinterpret_cast<char*>(writeBlock_.data() + writeEnd_);
    }
    void CommitOutput(const char* end) {
        writeEnd_ = static_cast<size_t>(reinterpret_cast<const uint8_t*>(end) - writeBlock_.data());
    }
    void WriteBytes(const uint8_t* from, size_t size);
    // Writes out what is buffered.
    void FlushOutput();

private:
    bool FillReadBuffer();
    // SkipPast for whatever stands before the next `start` character.
    bool SearchPast(char start, bool& textSkipped);
    // Writes `size` bytes straight to the file, past the buffer.
    void WriteOut(const uint8_t* from, size_t size);
    void RecordError(const char* operation, int errorNumber);

    platform::FileHandle file_;
    bool writing_ = false;
    bool syncOnClose_ = false;
    bool atEnd_ = false;
    platform::LargeBuffer readBlock_;
    const uint8_t* readData_ = nullptr;   // the read block, or the bytes of an in-memory file
    const uint8_t* memory_ = nullptr;     // set while an in-memory file is open
    size_t memorySize_ = 0;
    std::string* memoryOutput_ = nullptr;   // set while an in-memory file is written
    platform::LargeBuffer writeBlock_;
    size_t readPos_ = 0;
    size_t readEnd_ = 0;
    size_t writeEnd_ = 0;
    int errorNumber_ = 0;
    const char* errorOperation_ = "";
};
