#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "buffer/record_file.h"

// What a record reader notices of a file besides its checksums: which addresses its records
// gave a value (so that each counts once, and one given two different values is said), data
// beyond the buffer, text that is no record (a line that lost its start character, records after
// the end record), a record count that does not match, a missing end record. The reader says
// the worst of them as its status once it has ended, when nothing worse was met.
//
// Files almost always give their addresses in rising order, record after record. The addresses
// given are kept as the run that ends at the highest of them, which such a file only lengthens,
// and a map of one bit per address for all below the run, made only when a record goes
// elsewhere: reading a whole image in order costs two comparisons a record and no memory.
class RecordIntegrity {
public:
    explicit RecordIntegrity(uint32_t capacity) : capacity_(capacity) {}

    bool textOutsideRecords = false;
    bool countMismatch = false;
    bool ended = false;   // an end record (or an S-record count) was met

    // Stores `value` at `target` (below the capacity), noting an address given another value before.
    void Store(uint8_t* data, uint32_t target, uint8_t value) {
        if (target == top_) {
            ++top_;
            ++count_;
        } else if (Given(target)) {
            overlap_ = overlap_ || data[target] != value;
        } else {
            Give(target, 1);
        }
        data[target] = value;
    }
    // Whether no record gave a value to any of data[from, from + 16) yet (all below the capacity).
    bool NoneOfSixteenGiven(uint32_t from) const {
        if (from >= top_) {
            return true;
        }
        return from + 16 <= runStart_ && (map_.empty() || (MapWindow(from) >> (from % 8) & 0xFFFFu) == 0);
    }
    // Notes data[from, from + 16), which no record had given a value, as given now.
    void GiveSixteen(uint32_t from) {
        if (from == top_) {
            top_ += 16;
            count_ += 16;
        } else {
            Give(from, 16);
        }
    }
    // A data byte whose address lies at or beyond the capacity: not stored, but counted.
    void Drop() { ++count_; }

    // The data bytes met: each address of the buffer once, however many records gave it a
    // value, and every byte beyond the buffer. More than the capacity only when bytes were dropped.
    uint32_t Count() const { return SaturatedCount(count_); }

    void Finish(uint32_t& status) const {
        if (status != STATUS_NONE) {
            return;
        }
        if (overlap_) {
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
    bool Given(uint32_t address) const {
        if (address >= top_) {
            return false;
        }
        return address >= runStart_ || (!map_.empty() && (map_[address / 8] >> (address % 8) & 1) != 0);
    }

    // Notes data[from, from + count), none of them given before, as given: above the run a new
    // run starts there (the old one goes into the map), below it they go into the map.
    void Give(uint32_t from, uint32_t count) {
        if (from >= top_) {
            Map(runStart_, top_);
            runStart_ = from;
            top_ = from + count;
        } else {
            Map(from, from + count);
        }
        count_ += count;
    }

    // Marks data[from, to) in the map, which is made at its first use.
    void Map(uint32_t from, uint32_t to) {
        if (from == to) {
            return;
        }
        if (map_.empty()) {
            map_.assign(capacity_ / 8 + kMapPadding, 0);
        }
        for (; from < to && from % 8 != 0; ++from) {
            map_[from / 8] = static_cast<uint8_t>(map_[from / 8] | 1u << (from % 8));
        }
        const uint32_t wholeBytes = (to - from) / 8;
        std::fill_n(map_.begin() + from / 8, wholeBytes, uint8_t{0xFF});
        for (from += 8 * wholeBytes; from < to; ++from) {
            map_[from / 8] = static_cast<uint8_t>(map_[from / 8] | 1u << (from % 8));
        }
    }

    // Sixteen addresses' bits lie within three bytes of the map; the bytes past its end keep
    // that read inside it.
    static constexpr uint32_t kMapPadding = 3;

    // The map's three bytes from the one that holds `from`'s bit, as one number.
    uint32_t MapWindow(uint32_t from) const {
        const uint8_t* bytes = map_.data() + from / 8;
        return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16;
    }

    uint32_t capacity_;
    uint32_t runStart_ = 0;   // the run of given addresses [runStart_, top_): all given
    uint32_t top_ = 0;        // nothing at or above it is given
    std::vector<uint8_t> map_;   // one bit per address below the run: a record gave it a value
    uint64_t count_ = 0;
    bool overlap_ = false;
};
