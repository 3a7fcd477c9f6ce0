#include "cli/part_file_names.h"

#include <algorithm>

namespace cli {

std::string PartFileName(const std::string& out, size_t number) {
    const size_t nameStart = out.find_last_of('/') + 1;   // npos + 1 is 0: no folder
    const size_t dot = out.find_last_of('.');
    const size_t insertAt =
        dot != std::string::npos && dot > nameStart ? dot : out.size() - std::min<size_t>(3, out.size() - nameStart);
    return out.substr(0, insertAt) + "-" + std::to_string(number) + out.substr(insertAt);
}

}  // namespace cli
