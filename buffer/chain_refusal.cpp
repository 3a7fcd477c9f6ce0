#include "buffer/chain_refusal.h"

namespace {

// What the file holds, as the start of the sentence that refuses it.
std::string FileHolds(const LoadResult& loaded, const std::string& fileName) {
    if (loaded.bitstream) {
        return fileName + " holds a bitstream of " + std::to_string(loaded.bitstream->bits) + " bits (" +
               std::to_string(loaded.dataEnd) + " bytes)";
    }
    return fileName + " holds data for " + std::to_string(loaded.dataEnd) + " bytes";
}

std::string MoreThan(uint32_t bytes, const std::string& what) {
    return ", more than the " + std::to_string(bytes) + " bytes of " + what;
}

}  // namespace

std::string ChainRefusal(const LoadResult& loaded, const std::string& fileName, const PromChain& chain) {
    if (loaded.dataEnd <= chain.BufferBytes()) {
        return {};
    }
    std::string text = FileHolds(loaded, fileName) + MoreThan(chain.BufferBytes(), "the chain " + chain.OptionText());
    const PromChain longer = ChainHolding(chain, loaded.dataEnd);
    if (longer.Empty()) {
        text += ": no chain of up to " + std::to_string(kMostChainParts) + " parts takes it";
    } else {
        text += ": --chain " + longer.OptionText() + " takes it";
    }
    return text;
}

std::string SlotRefusal(const LoadResult& loaded, const std::string& fileName, const PromChain& chain,
                        size_t index) {
    if (loaded.dataEnd <= chain.Slot(index).bytes) {
        return {};
    }
    return FileHolds(loaded, fileName) + MoreThan(chain.Slot(index).bytes, chain.PartLabel(index));
}

std::string ShortestChainOption(const PromDevice& part, uint64_t bytes) {
    const uint64_t parts = PartsNeeded(part, bytes);
    if (parts > kMostChainParts) {
        return {};
    }
    return "--chain " + PromChain(part, static_cast<size_t>(parts)).OptionText();
}
