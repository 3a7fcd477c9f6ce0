#include "buffer/load_save_commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "buffer/bitstream_refusal.h"
#include "engine/programmer.h"

std::string LowerCaseFileName(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

BufferFileCommands::BufferFileCommands(Programmer& programmer, RecordFile& recordFile,
                                       std::string& defaultFilePattern, OperatorServices& operatorServices,
                                       BufferPanel& panel)
    : programmer(programmer), files(recordFile, defaultFilePattern, operatorServices), panel(panel) {}

void BufferFileCommands::Load() {
    const std::string path = files.AskFileToLoad();
    if (!path.empty()) {
        LoadFrom(path);
    }
}

void BufferFileCommands::LoadFrom(const std::string& path) {
    const uint32_t capacity = programmer.GetBufferLength();
    const auto refusal = [&](const LoadResult& loaded, const std::string& fileName) {
        return BitstreamRefusal(loaded, fileName, capacity, programmer.currentDevice);
    };
    const auto taken = [&](const LoadResult& loaded, const std::string& lowerCaseName) {
        programmer.bufferStateText = kFileBufferState + lowerCaseName;
        panel.EnableViewBuffer();
        panel.ShowBitstreamDesign(loaded.bitstream ? std::make_optional(loaded.bitstream->design) : std::nullopt);
        panel.ShowBufferState(programmer.bufferStateText);
        programmer.UpdateChecksum();
        panel.ShowChecksum(programmer.checksum);
    };
    files.Load(path, programmer.buffer.get(), capacity, refusal, taken);
}

void BufferFileCommands::Save() {
    const std::string name = files.Save(programmer.buffer.get(), programmer.GetBufferLength());
    if (!name.empty()) {
        programmer.bufferStateText = kFileBufferState + name;
        panel.ShowBufferState(programmer.bufferStateText);
    }
}
