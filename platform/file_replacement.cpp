#include "platform/file_replacement.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/file_handle.h"

namespace platform {

// In the target's folder, so that the rename stays within one file system.
int CreateBeside(const std::string& target, const std::function<int(const std::string& name)>& create,
                 std::string& temporaryPath) {
    static const std::string processToken = std::to_string(std::random_device{}());
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path targetPath(target);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        // Appended piece by piece: g++ 12 warns (-Wrestrict) about a literal in front of a string.
        std::string name = ".";
        name += targetPath.filename().string();
        name += '.';
        name += processToken;
        name += '-';
        name += std::to_string(serial++);
        name += ".tmp";
        temporaryPath = (targetPath.parent_path() / name).string();
        error = create(temporaryPath);
    }
    return error;
}

int RenameOver(const std::string& temporaryPath, const std::string& target) {
    std::error_code error;
    const std::filesystem::file_status existing = std::filesystem::status(target, error);
    if (!error && std::filesystem::exists(existing)) {
        std::filesystem::permissions(temporaryPath, existing.permissions(), error);
    } else {
        error.clear();
    }
    if (!error && std::rename(temporaryPath.c_str(), target.c_str()) != 0) {
        error.assign(errno, std::generic_category());
    }
    if (error) {
        std::remove(temporaryPath.c_str());
    }
    return error.value();
}

int ReplaceFile(const std::string& target, std::string_view contents) {
    FileHandle file;
    std::string temporaryPath;
    if (const int error = CreateBeside(
            target, [&file](const std::string& name) { return file.Open(name, FileHandle::Access::CreateNew); },
            temporaryPath)) {
        return error;
    }
    int error = file.Write(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
    if (const int closeError = file.Close(); error == 0) {
        error = closeError;
    }
    if (error) {
        std::remove(temporaryPath.c_str());
        return error;
    }
    return RenameOver(temporaryPath, target);
}

}  // namespace platform
