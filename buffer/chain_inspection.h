#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "buffer/bitstream_inspection.h"
#include "engine/prom_chain.h"

// What a chain's buffer holds across its parts: the bitstream over the whole buffer, as one
// part's is told, and where it lies in the parts.
struct ChainInspection {
    BitstreamInspection bitstream;   // over the whole chain's buffer
    // The part whose slice holds the bitstream's header; when the chain's buffer holds none,
    // the first part after the first whose slice on its own starts one. Nothing when neither.
    std::optional<size_t> startPart;
    // Where the bitstream (the length count, or the packets) ends: the byte after its last.
    // Nothing when it runs past the chain's end, or there is none.
    std::optional<uint64_t> end;
    // The first byte past the end that is not erased (0xFF); nothing when only erased bytes follow.
    std::optional<uint64_t> dataPastEnd;
};

// Reads the chain's buffer data[0, chain.BufferBytes()).
ChainInspection InspectChain(const PromChain& chain, const uint8_t* data);

// The lines promtool and the station show after the bitstream's own: where the bitstream ends,
// what lies past it, and parts that are probably out of order.
std::vector<std::string> ChainInspectionLines(const PromChain& chain, const ChainInspection& inspection);
