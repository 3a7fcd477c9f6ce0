/*
 * Buffers a record file for character-level reading and block writing. Reads come from a block
 * that FillReadBuffer refills, or, for an in-memory file, straight from the caller's bytes. Writes
 * collect in a second block, which FlushOutput hands to WriteOut; WriteOut sends it on to the disk
 * file or to the output string. Open, OpenInMemory, Create and CreateInMemory each close whatever
 * was open and clear the recorded error before starting. RecordError keeps only the first failure:
 * after it, reading stops as it would at the end of the file, and further output is dropped.
 */
#include "buffer/record_file.h"

#include <algorithm>
#include <cstring>

RecordFile::RecordFile() : readBlock_(kBlockSize), readData_(readBlock_.data()), writeBlock_(kBlockSize) {}

RecordFile::~RecordFile() { Close(); }

bool RecordFile::Open(const std::string& path) {
    Close();
    errorNumber_ = 0;
    writing_ = false;
    if (const int error = file_.Open(path, platform::FileHandle::Access::Read)) {
        RecordError("Open error", error);
        return false;
    }
    SeekToStart();
    return true;
}

bool RecordFile::OpenInMemory(const uint8_t* bytes, size_t size) {
    Close();
    errorNumber_ = 0;
    writing_ = false;
    // A null `bytes` reads as an empty file; kNothing still gives memory_ a non-null value, and
    // memory_ being non-null is what marks an in-memory file as open.
    static const uint8_t kNothing = 0;
    memory_ = bytes ? bytes : &kNothing;
    memorySize_ = bytes ? size : 0;
    SeekToStart();
    return true;
}

bool RecordFile::Create(const std::string& path, CreateMode mode, Durability durability) {
    Close();
    errorNumber_ = 0;
    writing_ = true;
    syncOnClose_ = durability == Durability::OnDisk;
    auto access = platform::FileHandle::Access::CreateOrTruncate;
    if (mode == CreateMode::MustBeNew) {
        access = platform::FileHandle::Access::CreateNew;
    } else if (mode == CreateMode::TruncateExisting) {
        access = platform::FileHandle::Access::TruncateExisting;
    }
    if (const int error = file_.Open(path, access)) {
        RecordError("Create error", error);
        return false;
    }
    writeEnd_ = 0;
    return true;
}

bool RecordFile::CreateInMemory(std::string& into) {
    Close();
    errorNumber_ = 0;
    writing_ = true;
    syncOnClose_ = false;
    into.clear();
    memoryOutput_ = &into;
    writeEnd_ = 0;
    return true;
}

bool RecordFile::Close() {
    if (memoryOutput_) {
        FlushOutput();
        memoryOutput_ = nullptr;
        return !HasError();
    }
    // Only the pointer is dropped; the caller's bytes are left untouched.
    if (memory_) {
        memory_ = nullptr;
        readPos_ = readEnd_ = 0;
        return !HasError();
    }
    if (!file_.IsOpen()) {
        return !HasError();
    }
    if (writing_) {
        FlushOutput();
        // A successful close promises the data is on the disk, so that a file renamed over an
        // older one afterwards cannot come out empty after a crash.
        if (const int error = syncOnClose_ ? file_.Sync() : 0) {
            RecordError("Write error", error);
        }
    }
    // The handle is closed even after a failed sync; RecordError keeps whichever of the two errors
    // came first.
    if (const int error = file_.Close()) {
        RecordError(writing_ ? "Write error" : "Read error", error);
    }
    readPos_ = readEnd_ = writeEnd_ = 0;
    return !HasError();
}

std::string RecordFile::ErrorText() const {
    if (errorNumber_ == 0) {
        return {};
    }
    return std::string(errorOperation_) + ": " + std::strerror(errorNumber_);
}

void RecordFile::RecordError(const char* operation, int errorNumber) {
    // Only the first error is stored, so the failures that follow it cannot overwrite what
    // ErrorText reports.
    if (errorNumber_ == 0) {
        errorNumber_ = errorNumber;
        errorOperation_ = operation;
    }
}

void RecordFile::SeekToStart() {
    if (memory_) {
        readData_ = memory_;
        readPos_ = 0;
        readEnd_ = memorySize_;
        atEnd_ = false;
        return;
    }
    readData_ = readBlock_.data();
    // Buffered output is written out before the position moves back, so it lands where it was
    // written.
    if (writing_) {
        FlushOutput();
    }
    if (memoryOutput_) {
        return;   // a string has nowhere to go back to: the writers seek only before they write
    }
    if (const int error = file_.SeekToStart()) {
        RecordError(writing_ ? "Write error" : "Read error", error);
    }
    readPos_ = readEnd_ = 0;
    atEnd_ = false;
}

bool RecordFile::FillReadBuffer() {
    if (atEnd_ || memory_) {
        atEnd_ = true;   // an in-memory file is in the block from the start
        return false;
    }
    size_t got = 0;
    if (const int error = file_.Read(readBlock_.data(), kBlockSize, got)) {
        RecordError("Read error", error);
    }
    // When nothing was read, whether after an error or not, the file counts as ended from here on.
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    readPos_ = 0;
    readEnd_ = got;
    return true;
}

size_t RecordFile::ReadBytes(uint8_t* into, size_t size) {
    if (size == 0) {
        return 0;   // `into` may be the data of an empty buffer: no pointer to copy to
    }
    // This first copies what the current block still holds. For an in-memory file that block is
    // all there is, so a shortfall marks the end at once.
    size_t done = std::min(size, readEnd_ - readPos_);
    std::memcpy(into, readData_ + readPos_, done);
    readPos_ += done;
    if (memory_ && done < size) {
        atEnd_ = true;
    }
    // The rest is read straight into `into`, bypassing the block, until `size` is reached or a
    // read returns nothing.
    while (done < size && !atEnd_) {
        size_t got = 0;
        if (const int error = file_.Read(into + done, size - done, got)) {
            RecordError("Read error", error);
        }
        if (got == 0) {
            atEnd_ = true;
        }
        done += got;
    }
    return done;
}

namespace {

// What may stand between records: line ends, blanks, and the end-of-file mark and padding some
// tools leave.
bool IsBlank(uint8_t c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == 0x1A || c == 0;
}

bool AllBlank(const uint8_t* from, const uint8_t* to) {
    return std::all_of(from, to, IsBlank);
}

}  // namespace

// Scans one block at a time with memchr. The bytes passed over in each block are checked for
// non-blank text before the position moves, and textSkipped, once set, stays set across blocks.
// For example, "\r\nXY:" sets it because of X and Y, then leaves the position just after ':'.
bool RecordFile::SearchPast(char start, bool& textSkipped) {
    for (;;) {
        if (readPos_ == readEnd_ && !FillReadBuffer()) {
            return false;
        }
        const uint8_t* from = readData_ + readPos_;
        const auto* found = static_cast<const uint8_t*>(std::memchr(from, start, readEnd_ - readPos_));
        const uint8_t* skippedEnd = found ? found : readData_ + readEnd_;
        textSkipped = textSkipped || !AllBlank(from, skippedEnd);
        if (found != nullptr) {
            readPos_ = static_cast<size_t>(found - readData_) + 1;
            return true;
        }
        readPos_ = readEnd_;
    }
}

bool RecordFile::RestIsBlank() {
    for (;;) {
        if (readPos_ == readEnd_ && !FillReadBuffer()) {
            return true;
        }
        // On false, the position stays at the start of the block that holds the non-blank byte;
        // fully blank blocks have already been consumed.
        if (!AllBlank(readData_ + readPos_, readData_ + readEnd_)) {
            return false;
        }
        readPos_ = readEnd_;
    }
}

std::optional<uint64_t> RecordFile::KnownLength() const {
    if (memory_) {
        return memorySize_;
    }
    return file_.PlainFileSize();
}

void RecordFile::WriteBytes(const uint8_t* from, size_t size) {
    // A piece of a whole block or more bypasses the block. Whatever is buffered is written out
    // first, so the output keeps its order.
    if (size >= kBlockSize) {
        FlushOutput();
        WriteOut(from, size);
        return;
    }
    // A smaller piece forces a flush only when it does not fit. With 100 bytes of room left, a
    // 200-byte piece flushes the block and then lands at offset 0.
    if (kBlockSize - writeEnd_ < size) {
        FlushOutput();
    }
    std::memcpy(writeBlock_.data() + writeEnd_, from, size);
    writeEnd_ += size;
}

void RecordFile::FlushOutput() {
    WriteOut(writeBlock_.data(), writeEnd_);
    // The block is emptied even when WriteOut dropped its bytes because an error was already
    // recorded.
    writeEnd_ = 0;
}

void RecordFile::WriteOut(const uint8_t* from, size_t size) {
    // After the first failure the rest of the output is dropped; the error stays recorded.
    if (size == 0 || HasError()) {
        return;
    }
    if (memoryOutput_) {
        memoryOutput_->append(reinterpret_cast<const char*>(from), size);
        return;
    }
    if (const int error = file_.Write(from, size)) {
        RecordError("Write error", error);
    }
}
