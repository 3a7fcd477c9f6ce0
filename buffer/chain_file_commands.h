#pragma once
#include <cstdint>
#include <string>

#include "buffer/record_file.h"
#include "engine/prom_chain.h"

class OperatorServices;

// The cascade window's two file commands on a chain's buffer, with the station's file pickers
// and in its words: one record file for the whole chain, addresses from 0 across its parts.
class ChainFileCommands {
public:
    ChainFileCommands(RecordFile& recordFile, std::string& defaultFilePattern, OperatorServices& operatorServices)
        : recordFile(recordFile), defaultFilePattern(defaultFilePattern), operatorServices(operatorServices) {}

    // Asks for a file and loads it into data[0, chain.BufferBytes()), erased first. A file that
    // cannot be opened or read, whose name selects no format, that holds no data or a bitstream
    // that does not add up, or whose data reach beyond the chain (named with the chain that
    // would take it) leaves the buffer as it was. A load warning and the other bit order are
    // told after. Returns the file's name once the buffer holds it; empty otherwise.
    std::string Load(const PromChain& chain, uint8_t* data);
    // Asks for a file and saves the chain's buffer to it; true once saved.
    bool Save(const PromChain& chain, const uint8_t* data);

private:
    void Warn(const std::string& text, const std::string& caption);

    RecordFile& recordFile;
    std::string& defaultFilePattern;
    OperatorServices& operatorServices;
};
