/*
 * Loads a data buffer from a record file and saves one to it, choosing the format from the last
 * three characters of the file name. LoadRecordFile and LoadRecordBytes open a RecordFile, on disk
 * or in memory, and pass it to ReadOpenFile. ReadOpenFile reads in that format, rescans the file
 * to measure data lying beyond the capacity, closes it, and turns the reader's status into one
 * LoadWarning. SaveRecordFile first refuses any target that a plain create would refuse. It then
 * lets platform::ReplaceWhole call back into a RecordWriter, which creates, writes and closes the
 * file through the caller's RecordFile. RecordFileContents writes the same formats into a string
 * instead.
 */
#include "buffer/record_transfer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "buffer/record_extent.h"
#include "platform/file_handle.h"
#include "platform/file_replacement.h"

namespace {

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Sets the count, and the status or what the bitstream reader found.
void ReadInFormat(RecordFile& file, uint8_t* data, uint32_t capacity, LoadResult& result) {
    // Binary reading reports no status. The bitstream readers report into result.bitstream
    // instead, and its storedBytes becomes the count.
    switch (result.format) {
    case RecordFormat::IntelHex:
        result.count = file.TransferIntelHex(data, capacity, result.status, TRANSFER_READ);
        break;
    case RecordFormat::SRecord:
        result.count = file.TransferSRecord(data, capacity, result.status, TRANSFER_READ);
        break;
    case RecordFormat::Binary:
        result.count = file.TransferBinary(data, capacity, TRANSFER_READ);
        break;
    case RecordFormat::BitFile:
        result.bitstream = file.ReadBitFile(data, capacity);
        result.count = result.bitstream->storedBytes;
        break;
    case RecordFormat::RawBits:
        result.bitstream = file.ReadRawBitsFile(data, capacity);
        result.count = result.bitstream->storedBytes;
        break;
    case RecordFormat::Unknown:
        break;
    }
}

void WriteInFormat(RecordFile& file, RecordFormat format, const uint8_t* data, uint32_t capacity) {
    // The transfers take one pointer for both directions; writing never changes the buffer.
    auto* buffer = const_cast<uint8_t*>(data);
    // The transfers require a status argument; here it is filled in and then discarded.
    uint32_t status = STATUS_NONE;
    switch (format) {
    case RecordFormat::IntelHex:
        file.TransferIntelHex(buffer, capacity, status, TRANSFER_WRITE);
        break;
    case RecordFormat::SRecord:
        file.TransferSRecord(buffer, capacity, status, TRANSFER_WRITE);
        break;
    case RecordFormat::Binary:
        file.TransferBinary(buffer, capacity, TRANSFER_WRITE);
        break;
    // Bitstream formats are read-only, so nothing is written for them; CanSaveAs admits only the
    // three formats above.
    case RecordFormat::BitFile:
    case RecordFormat::RawBits:
    case RecordFormat::Unknown:
        break;
    }
}

std::string ErrorTextFor(const char* operation, int errorNumber) {
    return std::string(operation) + ": " + std::strerror(errorNumber);
}

// The end of the file's data when they reach beyond the capacity; 0 when they do not.
uint64_t DataEndBeyond(RecordFile& file, uint32_t capacity, const LoadResult& result) {
    if (result.bitstream) {
        // A bitstream too large for the buffer gives its size in bits, rounded up to whole bytes:
        // 81 bits make 11 bytes.
        return result.bitstream->tooLarge ? (result.bitstream->bits + 7) / 8 : 0;
    }
    // A count within the capacity and no address out of range mean every byte fit. Otherwise a
    // record file is rescanned from its start, because its count is a number of bytes, not an end
    // address. For example, 16 bytes at 0x10000 with a capacity of 0x8000 give a count of 16 but
    // an end of 0x10010.
    if (result.count <= capacity && result.status != STATUS_ADDRESS_RANGE) {
        return 0;
    }
    switch (result.format) {
    case RecordFormat::IntelHex:
        return IntelHexDataEnd(file);
    case RecordFormat::SRecord:
        return SRecordDataEnd(file);
    default:
        return result.count;   // a binary file: its length
    }
}

// Reads the file in result.format, closes it and sets the rest of the result.
void ReadOpenFile(RecordFile& file, uint8_t* data, uint32_t capacity, LoadResult& result) {
    ReadInFormat(file, data, capacity, result);
    // The rescan needs the file still open, so it must run before Close. Only an end past the
    // capacity is kept.
    if (const uint64_t end = DataEndBeyond(file, capacity, result); end > capacity) {
        result.dataEnd = end;
    }
    file.Close();
    // The error text is read after Close, so a failure while closing is reported as well.
    result.fileError = file.ErrorText();
    // A count over the capacity means bytes were dropped; Truncated then replaces any status-based
    // warning.
    if (result.count > capacity) {
        result.warning = LoadWarning::Truncated;
        return;
    }
    constexpr std::pair<uint32_t, LoadWarning> kStatusWarnings[] = {
        {STATUS_ADDRESS_RANGE, LoadWarning::AddressRange}, {STATUS_CHECKSUM, LoadWarning::Checksum},
        {STATUS_OVERLAP, LoadWarning::Overlap},             {STATUS_NOT_RECORDS, LoadWarning::NotRecords},
        {STATUS_RECORD_COUNT, LoadWarning::RecordCount},    {STATUS_NO_END_RECORD, LoadWarning::NoEndRecord},
    };
    // The statuses are distinct, so at most one entry matches; a status missing from the table
    // leaves the warning as it was.
    for (const auto& [status, warning] : kStatusWarnings) {
        if (result.status == status) {
            result.warning = warning;
        }
    }
    // Checked last, a bitstream that ends partway through a byte sets the warning even if
    // something was set above.
    if (result.bitstream && !result.BitstreamRefused() && result.bitstream->bits % 8 != 0) {
        result.warning = LoadWarning::PartialByte;
    }
}

// Writes the buffer in a format for a replacement.
class RecordWriter final : public platform::ReplacementWriter {
public:
    RecordWriter(RecordFile& file, RecordFormat format, const uint8_t* data, uint32_t capacity)
        : file(file), format(format), data(data), capacity(capacity) {}
    int Open(const std::string& path, platform::FileHandle::Access access, bool durable) override {
        // ReplaceWhole asks for either a new file or an existing one; every access other than
        // CreateNew is taken to mean the file already stands there and is to be emptied.
        const auto mode = access == platform::FileHandle::Access::CreateNew ? RecordFile::CreateMode::MustBeNew
                                                                            : RecordFile::CreateMode::TruncateExisting;
        opened = file.Create(path, mode, durable ? RecordFile::Durability::OnDisk : RecordFile::Durability::InCache);
        // `opened` later tells SaveRecordFile whether a failure happened while creating the file
        // or while writing it.
        return opened ? 0 : file.ErrorNumber();
    }
    int WriteAndClose() override {
        WriteInFormat(file, format, data, capacity);
        // Close writes out the buffered output and, for a durable replacement, syncs; a false
        // result carries the errno of the first error.
        return file.Close() ? 0 : file.ErrorNumber();
    }

    bool opened = false;

private:
    RecordFile& file;
    RecordFormat format;
    const uint8_t* data;
    uint32_t capacity;
};

}  // namespace

RecordFormat FormatForFileName(const std::string& nameWithoutFolder) {
    // Only the last three characters are compared, with no dot required. "IMAGE.MCS" gives "mcs"
    // and therefore IntelHex; a name shorter than three characters has none to compare.
    if (nameWithoutFolder.size() < 3) {
        return RecordFormat::Unknown;
    }
    std::string last = nameWithoutFolder.substr(nameWithoutFolder.size() - 3);
    for (char& c : last) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (last == "mcs" || last == "hex") {
        return RecordFormat::IntelHex;
    }
    if (last == "exo") {
        return RecordFormat::SRecord;
    }
    if (last == "bin") {
        return RecordFormat::Binary;
    }
    if (last == "bit") {
        return RecordFormat::BitFile;
    }
    if (last == "rbt") {
        return RecordFormat::RawBits;
    }
    return RecordFormat::Unknown;
}

bool CanSaveAs(RecordFormat format) {
    return format == RecordFormat::IntelHex || format == RecordFormat::SRecord || format == RecordFormat::Binary;
}

std::string BitstreamProblemText(const std::string& fileName, const std::string& problem) {
    return fileName + " cannot be loaded as a bitstream: " + problem;
}

const char* LoadWarningText(LoadWarning warning) {
    switch (warning) {
    case LoadWarning::Truncated:
        return "Program File is larger than device buffer. The file was truncated to fit into the buffer";
    case LoadWarning::AddressRange:
        return "Address in file is too large for the buffer";
    case LoadWarning::Checksum:
        return "Checksum failed while reading data";
    case LoadWarning::Overlap:
        return "Records in the file give one address two different values; the last one was taken";
    case LoadWarning::NotRecords:
        return "The file holds text that is not a record; it may be damaged";
    case LoadWarning::RecordCount:
        return "The file's record count does not match its records; some may be missing";
    case LoadWarning::NoEndRecord:
        return "The file has no end record; it may be incomplete";
    case LoadWarning::PartialByte:
        return "The bitstream ends within a byte: its last bits were loaded and the rest of that byte left erased (1s)";
    case LoadWarning::None:
        break;
    }
    return "";
}

LoadResult LoadRecordFile(const std::string& path, uint8_t* data, uint32_t capacity) {
    RecordFile file;
    return LoadRecordFile(file, path, data, capacity);
}

LoadResult LoadRecordFile(RecordFile& file, const std::string& path, uint8_t* data, uint32_t capacity) {
    LoadResult result;
    // A file that cannot be opened leaves `opened` false and carries the error text. An unknown
    // name leaves `opened` true but reads nothing, so the caller can tell the two cases apart.
    if (!file.Open(path)) {
        result.fileError = file.ErrorText();
        return result;
    }
    result.opened = true;
    result.format = FormatForFileName(FileNameOf(path));
    if (result.format == RecordFormat::Unknown) {
        file.Close();
        return result;
    }
    ReadOpenFile(file, data, capacity, result);
    return result;
}

LoadResult LoadRecordBytes(const uint8_t* bytes, size_t size, RecordFormat format, uint8_t* data, uint32_t capacity) {
    LoadResult result;
    RecordFile file;
    // OpenInMemory always succeeds. The format comes from the caller, as there is no name to judge
    // it by.
    result.opened = file.OpenInMemory(bytes, size);
    result.format = format;
    if (format != RecordFormat::Unknown) {
        ReadOpenFile(file, data, capacity, result);
    }
    return result;
}

SaveResult SaveRecordFile(const std::string& path, const uint8_t* data, uint32_t capacity,
                          RecordFile::Durability durability) {
    RecordFile file;
    return SaveRecordFile(file, path, data, capacity, durability);
}

SaveResult SaveRecordFile(RecordFile& file, const std::string& path, const uint8_t* data, uint32_t capacity,
                          RecordFile::Durability durability) {
    const RecordFormat format = FormatForFileName(FileNameOf(path));
    if (!CanSaveAs(format)) {
        return {SaveOutcome::UnknownFormat, {}};
    }
    // A link is kept: the file it points to is the one replaced.
    const std::string target = platform::ReplacedFile(path);

    // Refuse what a plain create would refuse: the rename would otherwise replace it anyway.
    std::error_code statusError;
    // An error while asking for the status counts as the file not existing, and a new file is then
    // created.
    const std::filesystem::file_status existing = std::filesystem::status(target, statusError);
    const bool targetExists = !statusError && std::filesystem::exists(existing);
    if (targetExists && std::filesystem::is_directory(existing)) {
        return {SaveOutcome::NotCreated, ErrorTextFor("Create error", EISDIR)};
    }
    // Writability is checked only for an existing target; whether a new one can be made is left to
    // the create itself.
    if (const int error = targetExists ? platform::CheckWritable(target) : 0) {
        return {SaveOutcome::NotCreated, ErrorTextFor("Create error", error)};
    }

    RecordWriter writer(file, format, data, capacity);
    if (const int error = platform::ReplaceWhole(target, durability == RecordFile::Durability::OnDisk, writer)) {
        // A failure before the writer opened the file is reported as a create error; one after it
        // is reported as a write error.
        return writer.opened ? SaveResult{SaveOutcome::WriteFailed, ErrorTextFor("Write error", error)}
                             : SaveResult{SaveOutcome::NotCreated, ErrorTextFor("Create error", error)};
    }
    return {};
}

std::string RecordFileContents(RecordFormat format, const uint8_t* data, uint32_t capacity) {
    std::string contents;
    RecordFile file;
    // A format that cannot be saved gives an empty string, since WriteInFormat writes nothing for
    // it; Close's result is not checked.
    file.CreateInMemory(contents);
    WriteInFormat(file, format, data, capacity);
    file.Close();
    return contents;
}
