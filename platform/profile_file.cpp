#include "platform/profile_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/file_replacement.h"
#include "platform/profile_text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The file's contents; nothing when it cannot be opened.
std::optional<ProfileText> ReadProfile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    return ProfileText(contents.str());
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& path) {
    const std::optional<ProfileText> profile = ReadProfile(path);
    return profile ? profile->String(section, key, defaultValue) : defaultValue;
}

uint32_t GetPrivateProfileInt(const std::string& section, const std::string& key,
                              uint32_t defaultValue, const std::string& path) {
    const std::optional<ProfileText> profile = ReadProfile(path);
    return profile ? profile->Int(section, key, defaultValue) : defaultValue;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    std::optional<ProfileText> profile = ReadProfile(path);
    const bool existed = profile.has_value();
    // There but unreadable (or a folder): writing would replace what could not be kept.
    if (!existed && (::access(path.c_str(), F_OK) == 0 || errno != ENOENT)) {
        return false;
    }
    std::error_code folder;
    if (fs::is_directory(path, folder)) {
        return false;
    }
    if (!existed) {
        profile.emplace("");
    }
    profile->Set(section, key, value);

    std::error_code error;
    fs::path target(path);
    if (!existed && target.has_parent_path()) {
        fs::create_directories(target.parent_path(), error);
    }
    // Replaced whole, so a failed write leaves the old file as it was.
    return ReplaceFile(path, profile->Contents()) == 0;
}

std::string ProfileFileProblem(const std::string& path) {
    std::error_code error;
    const fs::path file(path);
    if (fs::is_directory(file, error)) {
        return "is a folder";
    }
    // A link's file is the one written back.
    const fs::path replaced(ReplacedFile(path));
    const fs::path folder = replaced.has_parent_path() ? replaced.parent_path() : fs::path(".");
    if (fs::exists(file, error)) {
        errno = 0;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            return std::string("cannot be read: ") + std::strerror(errno != 0 ? errno : EACCES);
        }
        const std::string lineProblem = ReadProfile(path).value_or(ProfileText("")).LineProblem();
        if (!lineProblem.empty()) {
            return lineProblem;
        }
    }
    // The file is written back beside itself and renamed, so its folder must take new files.
    if (fs::exists(folder, error) && ::access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::string("its folder cannot be written: ") + std::strerror(errno);
    }
    return {};
}

}  // namespace platform
