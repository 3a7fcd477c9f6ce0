#include "buffer/bitstream_refusal.h"

#include <algorithm>
#include <vector>

#include "catalog/device_catalog.h"
#include "engine/prom_chain.h"

namespace {

std::string SizeText(uint64_t bits) {
    return std::to_string(bits) + " bits (" + std::to_string((bits + 7) / 8) + " bytes)";
}

// The catalogue types that hold `bits`, smallest first (catalogue order among equals).
std::string TypesTakingWhole(uint64_t bits) {
    const DeviceCatalog& catalogue = DeviceCatalog::Standard();
    std::vector<const PromDevice*> types;
    for (size_t i = 0; i < catalogue.GetCount(); ++i) {
        if (catalogue.GetAt(i).sizeBits >= bits) {
            types.push_back(&catalogue.GetAt(i));
        }
    }
    std::stable_sort(types.begin(), types.end(),
                     [](const PromDevice* a, const PromDevice* b) { return a->sizeBits < b->sizeBits; });
    std::string names;
    for (const PromDevice* type : types) {
        names += (names.empty() ? "" : ", ") + type->name;
    }
    return names;
}

std::string TooLargeText(const std::string& fileName, uint64_t bits, uint32_t bufferBytes, const PromDevice* part) {
    std::string text = fileName + " holds a bitstream of " + SizeText(bits) + ", more than ";
    text += (part ? "the " + part->name + "'s " : std::string("the buffer's ")) + SizeText(uint64_t{bufferBytes} * 8);
    const std::string types = TypesTakingWhole(bits);
    text += types.empty() ? ": no type of the catalogue takes it whole" : ": types that take it whole are " + types;
    if (part) {
        text += "; a cascade would need " + std::to_string(PartsNeeded(*part, (bits + 7) / 8)) + " " + part->name;
    }
    return text;
}

}  // namespace

std::string BitstreamRefusal(const LoadResult& loaded, const std::string& fileName, uint32_t bufferBytes,
                             const PromDevice* part) {
    if (!loaded.bitstream) {
        return {};
    }
    if (!loaded.bitstream->problem.empty()) {
        return BitstreamProblemText(fileName, loaded.bitstream->problem);
    }
    if (loaded.bitstream->tooLarge) {
        return TooLargeText(fileName, loaded.bitstream->bits, bufferBytes, part);
    }
    return {};
}
