#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "buffer/record_file.h"

// Loading and saving the data buffer as a record file, shared by the station's file commands
// and the command-line tool. The format comes from the last three characters of the file's
// name (without its folder), in any case: mcs and hex are Intel Hex, exo is S-record, bin is
// binary, bit and rbt are the two bitstream files, which are only read. A dot is not needed.

enum class RecordFormat { IntelHex, SRecord, Binary, BitFile, RawBits, Unknown };

RecordFormat FormatForFileName(const std::string& nameWithoutFolder);

// The formats a buffer is saved in: the record formats, not the bitstream files.
bool CanSaveAs(RecordFormat format);

// At most one warning per load; a truncation hides the reader's status.
enum class LoadWarning {
    None,
    Truncated,
    AddressRange,
    Checksum,
    Overlap,
    NotRecords,
    RecordCount,
    NoEndRecord,
    PartialByte,   // a bitstream that ends within a byte
};

// The operator's text for a warning; empty for None.
const char* LoadWarningText(LoadWarning warning);

struct LoadResult {
    bool opened = false;                          // false: the file could not be opened
    RecordFormat format = RecordFormat::Unknown;  // Unknown: the name selects no format, nothing was read
    uint32_t count = 0;                           // what the reader returned
    uint32_t status = STATUS_NONE;                // the reader's status
    LoadWarning warning = LoadWarning::None;
    std::string fileError;                        // an error of the file layer, named; empty when none
    std::optional<BitstreamRead> bitstream;       // what the reader of a bitstream file found
    // When the file's data reach beyond the buffer (a longer binary file, records with data at
    // or past the capacity, a bitstream larger than the buffer): the end of the highest address
    // it gives data for, that is, the buffer the file would need. 0 when they do not.
    uint64_t dataEnd = 0;
    // A bitstream file that must be refused whole (see BitstreamRefusal); nothing was stored.
    bool BitstreamRefused() const { return bitstream && (!bitstream->problem.empty() || bitstream->tooLarge); }
    // Read whole without a single data byte (a text file named .mcs, an empty file): such a
    // file must be refused, never taken for an erased image.
    bool HoldsNoData() const {
        return format != RecordFormat::Unknown && count == 0 && fileError.empty() && !BitstreamRefused();
    }
};

// The sentence that refuses a file which holds no data.
inline constexpr char kNoDataRecordsText[] = "The file holds no data records";

// The sentence that refuses a bitstream file `fileName` for the problem its reader found.
std::string BitstreamProblemText(const std::string& fileName, const std::string& problem);

// Reads the file at `path` into data[0, capacity) by the format its name selects. The buffer is
// not cleared first: the caller does that. Whatever was read before a warning or a file error
// stays in the buffer.
// `file` is the file object to read through (the station has one for the whole run); it is
// closed again before the call returns.
LoadResult LoadRecordFile(RecordFile& file, const std::string& path, uint8_t* data, uint32_t capacity);
LoadResult LoadRecordFile(const std::string& path, uint8_t* data, uint32_t capacity);
// The same for the `size` bytes of a file held in memory (standard input, read whole), in the
// format given.
LoadResult LoadRecordBytes(const uint8_t* bytes, size_t size, RecordFormat format, uint8_t* data, uint32_t capacity);

enum class SaveOutcome {
    Saved,
    UnknownFormat,   // the name selects no format a buffer is saved in; nothing was created or changed
    NotCreated,      // the file could not be created
    WriteFailed,     // writing failed; an existing file was left as it was unless written in place
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    std::string errorText;   // names the error for NotCreated and WriteFailed
};

// Writes data[0, capacity) to `path` in the format its name selects, replaced whole as
// platform/file_replacement.h does it (durable with Durability::OnDisk), so a failure never
// leaves a half-written file in place of an existing one; a symbolic link's file is the one
// replaced. A folder, or an existing file the user may not write, is refused first.
SaveResult SaveRecordFile(RecordFile& file, const std::string& path, const uint8_t* data, uint32_t capacity,
                          RecordFile::Durability durability = RecordFile::Durability::OnDisk);
SaveResult SaveRecordFile(const std::string& path, const uint8_t* data, uint32_t capacity,
                          RecordFile::Durability durability = RecordFile::Durability::OnDisk);

// data[0, capacity) as the contents of a file in `format` (nothing for a format it cannot be
// saved in), for output to a stream.
std::string RecordFileContents(RecordFormat format, const uint8_t* data, uint32_t capacity);
