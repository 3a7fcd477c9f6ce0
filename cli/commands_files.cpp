#include "buffer/bitstream_file.h"
#include "buffer/bitstream_inspection.h"
#include "buffer/buffer_checksum.h"
#include "buffer/buffer_lines.h"
#include "buffer/chain_slices.h"
#include "cli/bitstream_report.h"
#include "cli/commands.h"
#include "cli/image_files.h"

namespace cli {
namespace {

// Loads the command's file into an erased buffer, names the design a bitstream file gives, and
// shows `show` of the buffer.
template <typename Show>
int ShowLoadedFile(const CommandLine& line, const Console& console, Show show) {
    const platform::LargeBuffer buffer = ErasedBuffer(line.bufferSize);
    const LoadedImage loaded = LoadImage(line.files[0], buffer.data(), line.bufferSize, LoadTarget(line.chain), console);
    if (loaded.outcome == LoadOutcome::Failed) {
        return kExitFailed;
    }
    ShowDesign(loaded.design, console);
    show(buffer.data());
    return LoadedStatus(loaded);
}

}  // namespace

int RunConvert(const CommandLine& line, const Console& console) {
    const std::string& in = line.files[0];
    const std::string& out = line.files[1];
    if (!CheckLoadName(in, console) || !CheckSaveName(out, console)) {
        return kExitFailed;
    }
    const platform::LargeBuffer buffer = ErasedBuffer(line.bufferSize);
    // A file turned to the other bit order is not warned of for the order it comes in.
    const LoadedImage loaded =
        LoadImage(in, buffer.data(), line.bufferSize, LoadTarget(line.chain, std::nullopt, !line.swapBits), console);
    if (loaded.outcome == LoadOutcome::Failed) {
        return kExitFailed;
    }
    if (line.swapBits) {
        ReverseBitsOfEachByte(buffer.data(), line.bufferSize);
    }
    if (!SaveImage(out, buffer.data(), line.bufferSize, RecordFile::Durability::InCache, console)) {
        return kExitFailed;
    }
    ShowChecksum(BufferChecksum(buffer.data(), line.bufferSize), console);
    ShowSliceChecksums(line.chain, buffer.data(), console);
    return LoadedStatus(loaded);
}

int RunChecksum(const CommandLine& line, const Console& console) {
    return ShowLoadedFile(line, console, [&](const uint8_t* data) {
        ShowChecksum(BufferChecksum(data, line.bufferSize), console);
        ShowSliceChecksums(line.chain, data, console);
    });
}

int RunDump(const CommandLine& line, const Console& console) {
    return ShowLoadedFile(line, console, [&](const uint8_t* data) {
        // Lines start where the viewer's do, on multiples of 16: from the line holding the offset.
        const uint32_t first = line.dumpFrom - line.dumpFrom % kBufferLineBytes;
        const std::vector<BufferMark> marks = PartStartMarks(line.chain);
        auto mark = marks.begin();
        for (uint32_t offset = first; offset < line.bufferSize; offset += kBufferLineBytes) {
            // A part's start before the line that holds it; those before the first line are left out.
            for (; mark != marks.end() && mark->offset < offset + kBufferLineBytes; ++mark) {
                if (mark->offset >= offset) {
                    console.out << mark->text << '\n';
                }
            }
            console.out << BufferLine(data, line.bufferSize, offset) << '\n';
        }
    });
}

int RunInspect(const CommandLine& line, const Console& console) {
    return ShowLoadedFile(line, console,
                          [&](const uint8_t* data) { ShowInspection(data, line.bufferSize, line.chain, console); });
}

}  // namespace cli
