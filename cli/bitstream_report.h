#pragma once
#include <cstdint>

#include "cli/console.h"

namespace cli {

// What bitstream data[0, size) holds (see InspectBitstream): its lines, or the member
// "bitstream" with --json.
void ShowInspection(const uint8_t* data, uint32_t size, const Console& console);

}  // namespace cli
