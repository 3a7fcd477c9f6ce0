#pragma once
#include <cstdint>
#include <string>

#include "buffer/record_file.h"
#include "buffer/station_files.h"
#include "engine/prom_chain.h"

class OperatorServices;

// The cascade window's two file commands on a chain's buffer, with the station's file pickers
// and in its words: one record file for the whole chain, addresses from 0 across its parts.
class ChainFileCommands {
public:
    ChainFileCommands(RecordFile& recordFile, std::string& defaultFilePattern, OperatorServices& operatorServices)
        : files(recordFile, defaultFilePattern, operatorServices) {}

    // Asks for a file and loads it into data[0, chain.BufferBytes()) as the main window's Load
    // does (StationFiles::Load), but a file whose data reach beyond the chain is refused whole,
    // named with the chain that would take it. Returns the file's name once the buffer holds it;
    // empty otherwise.
    std::string Load(const PromChain& chain, uint8_t* data);
    // Asks for a file and saves the chain's buffer to it; true once saved.
    bool Save(const PromChain& chain, const uint8_t* data);

private:
    StationFiles files;
};
