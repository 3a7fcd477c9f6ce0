#pragma once
#include <cstdint>

#include "buffer/record_file.h"

// How far a record file's data reach: the end (the highest address + 1) of the data its data
// records give, read from their headers alone. Asked only of a file whose data did not fit the
// buffer, to name its size; the data themselves are left to the readers. The file is read from
// its start.
uint64_t IntelHexDataEnd(RecordFile& file);
uint64_t SRecordDataEnd(RecordFile& file);
