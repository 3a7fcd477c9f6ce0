#pragma once
#include <string>

namespace cli {

// The file `promtool split` writes for part `number` (from 1) of OUT: OUT's name with "-number"
// before its extension ("image.mcs" gives "image-2.mcs"), or before the last three letters that
// give the format when it has none.
std::string PartFileName(const std::string& out, size_t number);

}  // namespace cli
