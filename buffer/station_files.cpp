#include "buffer/station_files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "buffer/bitstream_inspection.h"
#include "buffer/load_save_commands.h"
#include "buffer/operator_services.h"

std::string StationFiles::AskFileToLoad() {
    return operatorServices.AskFileToOpen(kLoadFilter, defaultFilePattern);
}

bool StationFiles::Load(const std::string& path, uint8_t* data, uint32_t capacity, const Refusal& refusal,
                        const Taken& taken) {
    // Read into a cleared copy: a file that does not open, or whose name selects no format,
    // must leave the buffer as it was.
    std::vector<uint8_t> contents(capacity, 0xFF);
    operatorServices.SetWaitCursor(true);
    const LoadResult loaded = LoadRecordFile(recordFile, path, contents.data(), capacity);
    const auto refuse = [this](const std::string& text, const char* caption) {
        operatorServices.SetWaitCursor(false);
        Warn(text, caption);
        return false;
    };
    if (!loaded.opened || loaded.format == RecordFormat::Unknown) {
        return refuse(loaded.opened ? "Valid filetypes are [mcs], [exo] and [bin]" : "File could not be Opened",
                      kLoadCaption);
    }
    // A bitstream is not taken in part.
    if (loaded.BitstreamRefused() && !loaded.fileError.empty()) {
        return refuse("File could not be read: " + loaded.fileError, kLoadWarningCaption);
    }
    if (const std::string refused = refusal(loaded, std::filesystem::path(path).filename().string());
        !refused.empty()) {
        return refuse(refused, kLoadCaption);
    }
    // A file with nothing in it (a text file named .mcs, say) must not pass for an erased image.
    if (loaded.HoldsNoData()) {
        return refuse(kNoDataRecordsText, kLoadWarningCaption);
    }

    std::copy_n(contents.data(), capacity, data);
    // One message at most: a read error says more than what the reader made of the short file.
    // A truncation is told at once, before the window's lines change; the other warnings come
    // once the lines show the file they are about.
    const LoadWarning warning = loaded.fileError.empty() ? loaded.warning : LoadWarning::None;
    if (warning == LoadWarning::Truncated) {
        operatorServices.SetWaitCursor(false);
        Warn(LoadWarningText(warning), kLoadWarningCaption);
        operatorServices.SetWaitCursor(true);
    }
    const std::string name = LowerCaseFileName(path);
    FollowFileType(name);
    operatorServices.RememberFolderOf(path);
    taken(loaded, name);
    operatorServices.SetWaitCursor(false);

    if (!loaded.fileError.empty()) {
        Warn("File could not be read: " + loaded.fileError, kLoadWarningCaption);
    } else if (warning != LoadWarning::None && warning != LoadWarning::Truncated) {
        Warn(LoadWarningText(warning), kLoadWarningCaption);
    } else if (warning == LoadWarning::None && HoldsOtherBitOrder(data, capacity)) {
        Warn(std::string("The file holds ") + kOtherBitOrderText, kLoadWarningCaption);
    }
    return true;
}

std::string StationFiles::Save(const uint8_t* data, uint32_t length) {
    const std::string path = operatorServices.AskFileToSave(kSaveFilter, defaultFilePattern);
    if (path.empty()) {
        return {};
    }
    const std::string name = LowerCaseFileName(path);
    if (!CanSaveAs(FormatForFileName(name))) {
        Warn("Valid filetypes are [mcs], [hex], [exo], or [bin]", kSaveCaption);
        return {};
    }
    operatorServices.SetWaitCursor(true);
    const SaveResult saved = SaveRecordFile(recordFile, path, data, length);
    if (saved.outcome == SaveOutcome::Saved) {
        FollowFileType(name);
        operatorServices.RememberFolderOf(path);
    }
    operatorServices.SetWaitCursor(false);
    if (saved.outcome == SaveOutcome::NotCreated) {
        Warn("File could not be created", kSaveCaption);
    } else if (saved.outcome == SaveOutcome::WriteFailed) {
        Warn("File could not be written: " + saved.errorText, kSaveCaption);
    }
    return saved.outcome == SaveOutcome::Saved ? name : std::string();
}

void StationFiles::FollowFileType(const std::string& lowerCaseName) {
    // A save would refuse the bitstream files' names: the pickers keep offering a record format.
    if (CanSaveAs(FormatForFileName(lowerCaseName))) {
        defaultFilePattern = "*." + lowerCaseName.substr(lowerCaseName.size() - 3);
    }
}

void StationFiles::Warn(const std::string& text, const std::string& caption) {
    operatorServices.ShowMessage(text, caption, MessageIcon::Warning, MessageButtons::Ok);
}
