// A hand-edited or corrupt virtual chip file: the loader refuses it with a text that names the
// file, or gives a part that is whole and survives a save and a load unchanged. Parsed and
// written in memory: a file per input would cost more than the parsing.
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/simulated_programmer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const std::string kName = "chip.prom";
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    sim::SimulatedProm part;
    std::string error;
    if (!sim::ParseChipFile(input, kName, part, error)) {
        if (error.find(kName) == std::string::npos) {
            std::abort();
        }
        return 0;
    }
    if (part.contents.size() != part.type.sizeBits / 8) {
        std::abort();
    }
    std::string saved;
    sim::SimulatedProm again;
    if (!sim::ChipFileContents(part, saved, error) || saved != input || !sim::ParseChipFile(saved, kName, again, error) ||
        again.type.name != part.type.name || again.contents != part.contents ||
        again.resetProgrammed != part.resetProgrammed || again.expressProgrammed != part.expressProgrammed ||
        again.busyProgrammed != part.busyProgrammed) {
        std::abort();
    }
    return 0;
}
