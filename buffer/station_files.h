#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "buffer/record_file.h"
#include "buffer/record_transfer.h"

class OperatorServices;

// The steps of the station's Load and Save that the main window's buffer and the cascade
// window's chain share: the file pickers, the refusals and warnings in the station's words, the
// folder and the file pattern the pickers offer next. The pattern ("*.mcs" at start) follows the
// type of the last file loaded or saved, a bitstream file's excepted: the buffer is never saved
// in its format.
class StationFiles {
public:
    StationFiles(RecordFile& recordFile, std::string& defaultFilePattern, OperatorServices& operatorServices)
        : recordFile(recordFile), defaultFilePattern(defaultFilePattern), operatorServices(operatorServices) {}

    // Why a file that loaded must be refused whole, named `fileName` (one that the buffer cannot
    // hold); empty when the buffer may take it.
    using Refusal = std::function<std::string(const LoadResult& loaded, const std::string& fileName)>;
    // Shows that the buffer holds the file `lowerCaseName` now.
    using Taken = std::function<void(const LoadResult& loaded, const std::string& lowerCaseName)>;

    // Asks for a file to load; empty when the operator chose none.
    std::string AskFileToLoad();

    // Loads the file at `path` into data[0, capacity), read into an erased copy first. A file that
    // cannot be opened, whose name selects no format, that `refusal` refuses or that holds no data
    // leaves the buffer as it was. Otherwise the buffer holds whatever the file brought in, even
    // when a warning or a read error follows, and `taken` shows it; at most one message is shown:
    // a truncation before `taken`, anything else after. A file that loaded without a warning but
    // holds a bitstream in the other bit order is told as such. True once the buffer took the file.
    bool Load(const std::string& path, uint8_t* data, uint32_t capacity, const Refusal& refusal, const Taken& taken);

    // Asks for a file and saves data[0, length) to it, written beside its target and put in its
    // place only when complete (see SaveRecordFile). The file's name in lower case once saved;
    // empty otherwise.
    std::string Save(const uint8_t* data, uint32_t length);

private:
    // The pickers offer the type of `lowerCaseName` next, when the buffer can be saved in it.
    void FollowFileType(const std::string& lowerCaseName);
    void Warn(const std::string& text, const std::string& caption);

    RecordFile& recordFile;
    std::string& defaultFilePattern;
    OperatorServices& operatorServices;
};
