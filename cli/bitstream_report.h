#pragma once
#include <cstdint>

#include "cli/console.h"
#include "engine/prom_chain.h"

namespace cli {

// What bitstream data[0, size) holds (see InspectBitstream): its lines, or the member
// "bitstream" with --json. For a chain of more than one part (`chain`, whose buffer data holds)
// also where it lies in the parts (see InspectChain), or the member "chain".
void ShowInspection(const uint8_t* data, uint32_t size, const PromChain& chain, const Console& console);

}  // namespace cli
