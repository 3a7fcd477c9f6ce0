#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A file replaced whole: the new contents go to a temporary file created exclusively beside the
// target, under a name no other run uses (never an existing file, nor a link someone left there),
// and are renamed over the target once complete, so a failed write leaves the old file whole.

// Creates such a temporary for `target`: `create` opens one candidate name with O_CREAT|O_EXCL
// and answers 0 or the error number; a name already taken is passed over. 0 or the error number,
// with the name in `temporaryPath`.
int CreateBeside(const std::string& target, const std::function<int(const std::string& name)>& create,
                 std::string& temporaryPath);

// Renames the complete temporary over `target`, with the permissions of the file it replaces;
// the temporary is removed when that fails. 0 or the error number.
int RenameOver(const std::string& temporaryPath, const std::string& target);

// The whole sequence for contents held in memory: 0 or the error number.
int ReplaceFile(const std::string& target, std::string_view contents);

}  // namespace platform
