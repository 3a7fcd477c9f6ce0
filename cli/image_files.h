#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "buffer/bitstream_file.h"
#include "buffer/record_file.h"
#include "cli/console.h"
#include "engine/prom_chain.h"
#include "platform/large_buffer.h"

namespace cli {

// Whether the file's name selects a record format (for "-", whether --format gave one); says so
// in the station's words when not.
bool CheckLoadName(const std::string& path, const Console& console);
bool CheckSaveName(const std::string& path, const Console& console);

enum class LoadOutcome { Loaded, LoadedWithWarning, Failed };

struct LoadedImage {
    LoadOutcome outcome = LoadOutcome::Failed;
    std::optional<BitstreamDesign> design;   // what a bitstream file names
    // The buffer holds a bitstream in the other bit order; told as a warning.
    bool otherBitOrder = false;
};

// What a buffer is loaded for, which the refusal of a file too large for it names.
struct LoadTarget {
    explicit LoadTarget(PromChain chain, std::optional<size_t> slot = std::nullopt, bool tellOtherBitOrder = true)
        : chain(std::move(chain)), slot(slot), tellOtherBitOrder(tellOtherBitOrder) {}

    // The parts the buffer is for; empty for a buffer of --size. A bitstream too large for one
    // part is refused with how many of them a cascade would need and the --chain that takes it;
    // a longer chain refuses any file whose data reach beyond it.
    PromChain chain;
    // The buffer is that slot's slice alone (join): a file too large for it is refused, naming it.
    std::optional<size_t> slot;
    // Whether a bitstream in the other bit order is told (not where the load turns the order).
    bool tellOtherBitOrder;
};

// A buffer of `bytes` bytes, erased (0xFF) as the station's is before a load.
platform::LargeBuffer ErasedBuffer(uint32_t bytes);

// Loads `path` into data[0, capacity), which the caller has filled with 0xFF. A warning and a
// failure are reported on the console; after a warning the data hold what was read.
LoadedImage LoadImage(const std::string& path, uint8_t* data, uint32_t capacity, const LoadTarget& target,
                      const Console& console);

// Success, or the status that says the file loaded with a warning (the other bit order included).
int LoadedStatus(const LoadedImage& loaded);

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
// For a chain of more than one part, whose buffer `data` holds: a line per part with its slice
// and the slice's checksum (see SliceLine), or the member "parts" with --json.
void ShowSliceChecksums(const PromChain& chain, const uint8_t* data, const Console& console);

}  // namespace cli
