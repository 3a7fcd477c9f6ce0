#pragma once
#include <string>
#include <string_view>

#include "platform/file_handle.h"

namespace platform {

// A file replaced whole: the new contents go to a temporary file created exclusively beside the
// file replaced, under a name no other run uses (never an existing file, nor a link someone left
// there), and are renamed over it once complete, so a failed write leaves the old file whole.
// A symbolic link stays and the file it names is replaced. A file with other hard links, which a
// rename would split off, and one in a folder where no temporary may be created are rewritten in
// place instead (emptied, written and synced). Durable: the data are on the disk before the
// rename and the folder after it, so that not even a power loss leaves an empty file.

// Writes the new contents for a replacement.
class ReplacementWriter {
public:
    virtual ~ReplacementWriter() = default;
    // Opens `path` for writing with CreateNew (a temporary) or TruncateExisting (in place); a
    // durable writer's close waits until the data are on the disk. 0 or the error number.
    virtual int Open(const std::string& path, FileHandle::Access access, bool durable) = 0;
    // Writes all the contents and closes the file. 0 or the error number.
    virtual int WriteAndClose() = 0;
};

// The file a save to `path` replaces: the one a symbolic link names, else `path` itself.
std::string ReplacedFile(const std::string& path);

// Replaces `file` (as ReplacedFile gives it) through `writer`; `durable` as above (rewriting in
// place always is). 0 or the error number; the writer's last Open tells whether it got a file.
int ReplaceWhole(const std::string& file, bool durable, ReplacementWriter& writer);

// The whole sequence for contents held in memory, durable: 0 or the error number.
int ReplaceFile(const std::string& path, std::string_view contents);

}  // namespace platform
