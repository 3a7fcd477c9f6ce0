#include "buffer/part_image.h"

#include "buffer/bitstream_refusal.h"
#include "buffer/record_transfer.h"

bool LoadPartImage(const std::string& path, const PromDevice& type, std::vector<uint8_t>& contents,
                   std::string& problem) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const LoadResult loaded = LoadRecordFile(path, contents.data(), static_cast<uint32_t>(contents.size()));
    if (!loaded.opened) {
        problem = "Cannot open the image file " + path + ".";
    } else if (!loaded.fileError.empty()) {
        problem = loaded.fileError;
    } else if (loaded.BitstreamRefused()) {
        problem = BitstreamRefusal(loaded, name, static_cast<uint32_t>(contents.size()), &type);
    } else if (loaded.warning != LoadWarning::None) {
        problem = LoadWarningText(loaded.warning);
    }
    return problem.empty();
}
