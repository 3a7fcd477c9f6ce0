#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // A refused file and a bitstream too large for the buffer store nothing; what is stored is
    // the declared bit count in whole bytes.
    fuzz::CheckReader(
        bytes, size,
        [](RecordFile& file, uint8_t* data, uint32_t capacity, uint32_t&) {
            const BitstreamRead read = file.ReadRawBitsFile(data, capacity);
            const bool refused = !read.problem.empty() || read.tooLarge;
            if (read.storedBytes != (refused ? 0 : (read.bits + 7) / 8)) {
                std::abort();
            }
            return read.storedBytes;
        },
        0);
    return 0;
}
