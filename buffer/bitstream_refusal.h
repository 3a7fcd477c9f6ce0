#pragma once
#include <cstdint>
#include <string>

#include "buffer/record_transfer.h"

struct PromDevice;

// Why a bitstream file must be refused whole, in a sentence that names it as `fileName`: lengths
// that do not add up, or a bitstream larger than the buffer of `bufferBytes` bytes, with the
// catalogue types that take it whole and, when the part `part` is known, how many of them a
// cascade would need. Empty when the load may be taken.
std::string BitstreamRefusal(const LoadResult& loaded, const std::string& fileName, uint32_t bufferBytes,
                             const PromDevice* part);
