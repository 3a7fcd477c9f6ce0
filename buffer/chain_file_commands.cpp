#include "buffer/chain_file_commands.h"

#include "buffer/bitstream_refusal.h"
#include "buffer/chain_refusal.h"

std::string ChainFileCommands::Load(const PromChain& chain, uint8_t* data) {
    const std::string path = files.AskFileToLoad();
    if (path.empty()) {
        return {};
    }
    const uint32_t capacity = chain.BufferBytes();
    std::string taken;
    const auto refusal = [&](const LoadResult& loaded, const std::string& fileName) {
        const std::string refused = ChainRefusal(loaded, fileName, chain);
        return refused.empty() ? BitstreamRefusal(loaded, fileName, capacity, nullptr) : refused;
    };
    files.Load(path, data, capacity, refusal, [&](const LoadResult&, const std::string& name) { taken = name; });
    return taken;
}

bool ChainFileCommands::Save(const PromChain& chain, const uint8_t* data) {
    return !files.Save(data, chain.BufferBytes()).empty();
}
