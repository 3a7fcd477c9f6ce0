/*
 * Cuts one record file for a whole chain into a file per part, and joins part files back into one.
 * Both go through an erased buffer the size of the whole chain, with each part's bytes at its
 * slot's offset. Split loads the whole image once and saves each slot's range. Join loads each
 * part file into its slot's range and saves the buffer whole. Both end by showing checksums.
 */
#include <algorithm>
#include <filesystem>

#include "buffer/buffer_checksum.h"
#include "buffer/chain_slices.h"
#include "cli/commands.h"
#include "cli/image_files.h"
#include "cli/part_file_names.h"

namespace cli {

int RunSplit(const CommandLine& line, const Console& console) {
    const std::string& in = line.files[0];
    const std::string& out = line.files[1];
    if (!CheckLoadName(in, console) || !CheckSaveName(out, console)) {
        return kExitFailed;
    }
    const PromChain& chain = line.chain;
    std::vector<std::string> partFiles;
    // Every part file name is checked before anything is loaded or written, so a refusal leaves no
    // part files half written.
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        partFiles.push_back(PartFileName(out, index + 1));
        std::error_code ignored;
        // symlink_status counts a symlink as existing even when its target is missing.
        if (!line.force && std::filesystem::exists(std::filesystem::symlink_status(partFiles.back(), ignored))) {
            console.Error(partFiles.back() + " exists: --force replaces the part files, or give OUT another name");
            return kExitFailed;
        }
    }
    const platform::LargeBuffer buffer = ErasedBuffer(chain.BufferBytes());
    const LoadedImage loaded = LoadImage(in, buffer.data(), chain.BufferBytes(), LoadTarget(chain), console);
    if (loaded.outcome == LoadOutcome::Failed) {
        return kExitFailed;
    }
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        const ChainSlot& slot = chain.Slot(index);
        if (!SaveImage(partFiles[index], buffer.data() + slot.first, slot.bytes, RecordFile::Durability::InCache,
                       console)) {
            return kExitFailed;
        }
        console.out << SliceLine(chain, index, buffer.data()) << ", written to " << partFiles[index] << '\n';
    }
    ShowChecksum(BufferChecksum(buffer.data(), chain.BufferBytes()), console);
    // Write failures have already returned, so the status is the load's.
    return LoadedStatus(loaded);
}

int RunJoin(const CommandLine& line, const Console& console) {
    const PromChain& chain = line.chain;
    const std::string& out = line.files.back();
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        if (!CheckLoadName(line.files[index], console)) {
            return kExitFailed;
        }
    }
    if (!CheckSaveName(out, console)) {
        return kExitFailed;
    }
    const platform::LargeBuffer buffer = ErasedBuffer(chain.BufferBytes());
    int status = kExitSuccess;
    // Each file is loaded only into its slot's bytes; whatever a file leaves out stays erased.
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        const ChainSlot& slot = chain.Slot(index);
        const LoadedImage loaded =
            LoadImage(line.files[index], buffer.data() + slot.first, slot.bytes, LoadTarget(chain, index), console);
        if (loaded.outcome == LoadOutcome::Failed) {
            return kExitFailed;
        }
        // The largest status of all the loads is what the join returns.
        status = std::max(status, LoadedStatus(loaded));
    }
    if (!SaveImage(out, buffer.data(), chain.BufferBytes(), RecordFile::Durability::InCache, console)) {
        return kExitFailed;
    }
    ShowChecksum(BufferChecksum(buffer.data(), chain.BufferBytes()), console);
    ShowSliceChecksums(chain, buffer.data(), console);
    return status;
}

}  // namespace cli
