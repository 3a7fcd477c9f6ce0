#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "buffer/bitstream_file.h"
#include "buffer/record_file.h"
#include "cli/console.h"

struct PromDevice;

namespace cli {

// Whether the file's name selects a record format (for "-", whether --format gave one); says so
// in the station's words when not.
bool CheckLoadName(const std::string& path, const Console& console);
bool CheckSaveName(const std::string& path, const Console& console);

enum class LoadOutcome { Loaded, LoadedWithWarning, Failed };

struct LoadedImage {
    LoadOutcome outcome = LoadOutcome::Failed;
    std::optional<BitstreamDesign> design;   // what a bitstream file names
};

// Loads `path` into data[0, capacity), which the caller has filled with 0xFF. A warning and a
// failure are reported on the console; after a warning the data hold what was read. `part` is
// the type the buffer is for, when one is known: a bitstream too large for it is refused with
// how many of them a cascade would need.
LoadedImage LoadImage(const std::string& path, uint8_t* data, uint32_t capacity, const PromDevice* part,
                      const Console& console);

// The lines that show the design a bitstream file names, or the member "design" with --json.
void ShowDesign(const std::optional<BitstreamDesign>& design, const Console& console);

// Saves data[0, capacity) to `path`, never leaving a half-written file in its place. False
// after reporting why. A conversion does not wait for the disk, as other command-line
// converters do not: the rename alone keeps a failed write from replacing an existing file, and
// the wait would double a conversion's time. A part read does: it cannot be read again cheaply.
bool SaveImage(const std::string& path, const uint8_t* data, uint32_t capacity, RecordFile::Durability durability,
               const Console& console);

// The line the station shows the buffer's checksum in.
std::string ChecksumLine(uint16_t checksum);
// Shows the checksum in that line, or as the member "checksum" with --json.
void ShowChecksum(uint16_t checksum, const Console& console);

}  // namespace cli
