#include "platform/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace platform {
namespace {

namespace fs = std::filesystem;

// In the file's folder, so that the rename stays within one file system. A name already taken
// is passed over.
int CreateBeside(const std::string& file, ReplacementWriter& writer, bool durable, std::string& temporaryPath) {
    static const std::string processToken = std::to_string(std::random_device{}());
    static std::atomic<unsigned> serial{0};
    const fs::path filePath(file);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        // Appended piece by piece: g++ 12 warns (-Wrestrict) about a literal in front of a string.
        std::string name = ".";
        name += filePath.filename().string();
        name += '.';
        name += processToken;
        name += '-';
        name += std::to_string(serial++);
        name += ".tmp";
        temporaryPath = (filePath.parent_path() / name).string();
        error = writer.Open(temporaryPath, FileHandle::Access::CreateNew, durable);
    }
    return error;
}

// With the permissions of the file it replaces; the temporary is removed when that fails.
int RenameOver(const std::string& temporaryPath, const std::string& file) {
    std::error_code error;
    const fs::file_status existing = fs::status(file, error);
    if (!error && fs::exists(existing)) {
        fs::permissions(temporaryPath, existing.permissions(), error);
    } else {
        error.clear();
    }
    if (!error && std::rename(temporaryPath.c_str(), file.c_str()) != 0) {
        error.assign(errno, std::generic_category());
    }
    if (error) {
        std::remove(temporaryPath.c_str());
    }
    return error.value();
}

// Makes a rename in the folder of `file` last; a file system that cannot sync has nothing to do.
int SyncFolderOf(const std::string& file) {
    const fs::path folder = fs::path(file).parent_path();
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    const int error = ::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
    ::close(descriptor);
    return error;
}

bool HasOtherNames(const std::string& file) {
    std::error_code error;
    const std::uintmax_t links = fs::hard_link_count(file, error);
    return !error && links > 1;
}

// Nothing keeps the old contents meanwhile, so the rewrite counts only once the new ones are on
// the disk.
int WriteInPlace(const std::string& file, ReplacementWriter& writer) {
    if (const int error = writer.Open(file, FileHandle::Access::TruncateExisting, true)) {
        return error;
    }
    return writer.WriteAndClose();
}

class ContentsWriter final : public ReplacementWriter {
public:
    explicit ContentsWriter(std::string_view contents) : contents(contents) {}
    int Open(const std::string& path, FileHandle::Access access, bool durableNow) override {
        durable = durableNow;
        return file.Open(path, access);
    }
    int WriteAndClose() override {
        int error = file.Write(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
        if (error == 0 && durable) {
            error = file.Sync();
        }
        const int closeError = file.Close();
        return error != 0 ? error : closeError;
    }

private:
    FileHandle file;
    std::string_view contents;
    bool durable = false;
};

}  // namespace

std::string ReplacedFile(const std::string& path) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) {
        return path;
    }
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

int ReplaceWhole(const std::string& file, bool durable, ReplacementWriter& writer) {
    std::error_code ignored;
    const bool exists = fs::exists(file, ignored);
    if (exists && HasOtherNames(file)) {
        return WriteInPlace(file, writer);
    }
    std::string temporaryPath;
    if (const int error = CreateBeside(file, writer, durable, temporaryPath)) {
        // A folder the user may not write to can still hold a file the user may write.
        return exists && (error == EACCES || error == EPERM) ? WriteInPlace(file, writer) : error;
    }
    if (const int error = writer.WriteAndClose()) {
        std::remove(temporaryPath.c_str());
        return error;
    }
    if (const int error = RenameOver(temporaryPath, file)) {
        return error;
    }
    return durable ? SyncFolderOf(file) : 0;
}

int ReplaceFile(const std::string& path, std::string_view contents) {
    ContentsWriter writer(contents);
    return ReplaceWhole(ReplacedFile(path), true, writer);
}

}  // namespace platform
