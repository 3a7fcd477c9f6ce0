#include "buffer/chain_file_commands.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "buffer/bitstream_inspection.h"
#include "buffer/chain_refusal.h"
#include "buffer/load_save_commands.h"
#include "buffer/operator_services.h"
#include "buffer/record_transfer.h"

std::string ChainFileCommands::Load(const PromChain& chain, uint8_t* data) {
    const std::string path = operatorServices.AskFileToOpen(kLoadFilter, defaultFilePattern);
    if (path.empty()) {
        return {};
    }
    const uint32_t capacity = chain.BufferBytes();
    std::vector<uint8_t> contents(capacity, 0xFF);
    operatorServices.SetWaitCursor(true);
    const LoadResult loaded = LoadRecordFile(recordFile, path, contents.data(), capacity);
    operatorServices.SetWaitCursor(false);
    const std::string name = std::filesystem::path(path).filename().string();
    if (!loaded.opened || loaded.format == RecordFormat::Unknown) {
        Warn(loaded.opened ? "Valid filetypes are [mcs], [exo] and [bin]" : "File could not be Opened", kLoadCaption);
        return {};
    }
    if (!loaded.fileError.empty()) {
        Warn("File could not be read: " + loaded.fileError, kLoadWarningCaption);
        return {};
    }
    // A chain's file that does not fit is refused whole, with the chain that would take it.
    if (const std::string refusal = ChainRefusal(loaded, name, chain); !refusal.empty()) {
        Warn(refusal, kLoadCaption);
        return {};
    }
    if (loaded.BitstreamRefused()) {
        Warn(BitstreamProblemText(name, loaded.bitstream->problem), kLoadCaption);
        return {};
    }
    if (loaded.HoldsNoData()) {
        Warn(kNoDataRecordsText, kLoadWarningCaption);
        return {};
    }
    std::copy(contents.begin(), contents.end(), data);
    operatorServices.RememberFolderOf(path);
    if (loaded.warning != LoadWarning::None) {
        Warn(LoadWarningText(loaded.warning), kLoadWarningCaption);
    } else if (HoldsOtherBitOrder(data, capacity)) {
        Warn(std::string("The file holds ") + kOtherBitOrderText, kLoadWarningCaption);
    }
    return LowerCaseFileName(path);
}

bool ChainFileCommands::Save(const PromChain& chain, const uint8_t* data) {
    const std::string path = operatorServices.AskFileToSave(kSaveFilter, defaultFilePattern);
    if (path.empty()) {
        return false;
    }
    if (!CanSaveAs(FormatForFileName(LowerCaseFileName(path)))) {
        Warn("Valid filetypes are [mcs], [hex], [exo], or [bin]", kSaveCaption);
        return false;
    }
    operatorServices.SetWaitCursor(true);
    const SaveResult saved = SaveRecordFile(recordFile, path, data, chain.BufferBytes());
    operatorServices.SetWaitCursor(false);
    if (saved.outcome == SaveOutcome::NotCreated) {
        Warn("File could not be created", kSaveCaption);
    } else if (saved.outcome == SaveOutcome::WriteFailed) {
        Warn("File could not be written: " + saved.errorText, kSaveCaption);
    } else {
        operatorServices.RememberFolderOf(path);
    }
    return saved.outcome == SaveOutcome::Saved;
}

void ChainFileCommands::Warn(const std::string& text, const std::string& caption) {
    operatorServices.ShowMessage(text, caption, MessageIcon::Warning, MessageButtons::Ok);
}
