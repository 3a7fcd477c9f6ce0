#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PromDevice;

// The array of a part programmed from an image file: the record or bitstream file at `path`,
// its format chosen by its name, loaded over `contents` (the part's array, erased). False, with
// why in `problem`, for a file that cannot be read, a bitstream larger than `type`, or a file
// that loads only with a warning.
bool LoadPartImage(const std::string& path, const PromDevice& type, std::vector<uint8_t>& contents,
                   std::string& problem);
