#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // A refused file and a bitstream too large for the buffer store nothing; the count is what
    // was stored, never more than the capacity.
    fuzz::CheckReader(
        bytes, size,
        [](RecordFile& file, uint8_t* data, uint32_t capacity, uint32_t&) {
            const BitstreamRead read = file.ReadBitFile(data, capacity);
            if ((!read.problem.empty() || read.tooLarge) && read.storedBytes != 0) {
                std::abort();
            }
            // A problem names only fields the file gives, and keys are printable characters.
            if (read.problem.find("field 0x") != std::string::npos) {
                std::abort();
            }
            return read.storedBytes;
        },
        0);
    return 0;
}
