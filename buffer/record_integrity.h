#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "buffer/record_file.h"

// What a record reader notices of a file besides its checksums and addresses: text that is no
// record (a line that lost its start character, records after the end record), records that
// give one address two values, a record count that does not match, a missing end record. The
// reader says the worst of them as its status once it has ended, when nothing worse was met.
class RecordIntegrity {
public:
    explicit RecordIntegrity(uint32_t capacity) : written(capacity, 0) {}

    bool textOutsideRecords = false;
    bool countMismatch = false;
    bool ended = false;   // an end record (or an S-record count) was met

    // Stores `value` at `target` (below the capacity), noting an address given another value before.
    void Store(uint8_t* data, uint32_t target, uint8_t value) {
        if (written[target] && data[target] != value) {
            overlap = true;
        }
        written[target] = 1;
        data[target] = value;
    }
    // Whether a record gave any of data[from, from + count) a value already.
    bool AnyWritten(uint32_t from, uint32_t count) const {
        return std::any_of(written.begin() + from, written.begin() + from + count, [](uint8_t w) { return w != 0; });
    }
    void MarkWritten(uint32_t from, uint32_t count) { std::memset(written.data() + from, 1, count); }

    void Finish(uint32_t& status) const {
        if (status != STATUS_NONE) {
            return;
        }
        if (overlap) {
            status = STATUS_OVERLAP;
        } else if (textOutsideRecords) {
            status = STATUS_NOT_RECORDS;
        } else if (countMismatch) {
            status = STATUS_RECORD_COUNT;
        } else if (!ended) {
            status = STATUS_NO_END_RECORD;
        }
    }

private:
    std::vector<uint8_t> written;
    bool overlap = false;
};
