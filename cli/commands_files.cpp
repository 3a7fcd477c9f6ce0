#include <algorithm>

#include "buffer/buffer_checksum.h"
#include "buffer/buffer_lines.h"
#include "cli/bitstream_report.h"
#include "cli/commands.h"
#include "cli/image_files.h"
#include "platform/large_buffer.h"

namespace cli {
namespace {

// A buffer of the command line's size, as the station's buffer is before a load.
platform::LargeBuffer ErasedBuffer(const CommandLine& line) {
    platform::LargeBuffer buffer(line.bufferSize);
    std::fill_n(buffer.data(), line.bufferSize, uint8_t{0xFF});
    return buffer;
}

// Success, or the status that says the file loaded with a warning.
int LoadedStatus(LoadOutcome outcome) {
    return outcome == LoadOutcome::LoadedWithWarning ? kExitLoadWarning : kExitSuccess;
}

// Loads the command's file into an erased buffer, names the design a bitstream file gives, and
// shows `show` of the buffer.
template <typename Show>
int ShowLoadedFile(const CommandLine& line, const Console& console, Show show) {
    const platform::LargeBuffer buffer = ErasedBuffer(line);
    const LoadedImage loaded = LoadImage(line.files[0], buffer.data(), line.bufferSize, line.deviceType, console);
    if (loaded.outcome == LoadOutcome::Failed) {
        return kExitFailed;
    }
    ShowDesign(loaded.design, console);
    show(buffer.data());
    return LoadedStatus(loaded.outcome);
}

}  // namespace

int RunConvert(const CommandLine& line, const Console& console) {
    const std::string& in = line.files[0];
    const std::string& out = line.files[1];
    if (!CheckLoadName(in, console) || !CheckSaveName(out, console)) {
        return kExitFailed;
    }
    const platform::LargeBuffer buffer = ErasedBuffer(line);
    const LoadOutcome loaded = LoadImage(in, buffer.data(), line.bufferSize, line.deviceType, console).outcome;
    if (loaded == LoadOutcome::Failed ||
        !SaveImage(out, buffer.data(), line.bufferSize, RecordFile::Durability::InCache, console)) {
        return kExitFailed;
    }
    ShowChecksum(BufferChecksum(buffer.data(), line.bufferSize), console);
    return LoadedStatus(loaded);
}

int RunChecksum(const CommandLine& line, const Console& console) {
    return ShowLoadedFile(line, console, [&](const uint8_t* data) {
        ShowChecksum(BufferChecksum(data, line.bufferSize), console);
    });
}

int RunDump(const CommandLine& line, const Console& console) {
    return ShowLoadedFile(line, console, [&](const uint8_t* data) {
        // Lines start where the viewer's do, on multiples of 16: from the line holding the offset.
        const uint32_t first = line.dumpFrom - line.dumpFrom % kBufferLineBytes;
        for (uint32_t offset = first; offset < line.bufferSize; offset += kBufferLineBytes) {
            console.out << BufferLine(data, line.bufferSize, offset) << '\n';
        }
    });
}

int RunInspect(const CommandLine& line, const Console& console) {
    return ShowLoadedFile(line, console,
                          [&](const uint8_t* data) { ShowInspection(data, line.bufferSize, console); });
}

}  // namespace cli
