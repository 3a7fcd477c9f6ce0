#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "buffer/buffer_lines.h"
#include "engine/prom_chain.h"

// A chain's buffer cut into its parts' slices: what each part holds once programmed.

// The checksum of slot `index`'s slice of the chain's buffer `data`, as the part shows it read.
uint16_t SliceChecksum(const PromChain& chain, size_t index, const uint8_t* data);

// "bytes 0x200000-0x3FFFFF": the slice's place in the chain's buffer.
std::string SliceRangeText(const ChainSlot& slot);

// "Part 2 of 3 (XC17V16): bytes 0x200000-0x3FFFFF, checksum 0x1234".
std::string SliceLine(const PromChain& chain, size_t index, const uint8_t* data);

// Where each part's slice begins, as a listing of the chain's buffer marks it (promtool's dump,
// the station's viewer): "-- part 2 of 3 (XC17V16) from byte 2097152 (0x200000)". None for a
// chain of one part, which is listed as the part alone.
std::vector<BufferMark> PartStartMarks(const PromChain& chain);
