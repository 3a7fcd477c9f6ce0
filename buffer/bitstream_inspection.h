#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a buffer holds, seen as an FPGA configuration bitstream: the buffer's bytes reversed
// (see ReversedBits) are the bitstream as the FPGA takes it. Two kinds are recognised, each by
// the layout its families' configuration guides describe; anything else is said to be no
// bitstream, never guessed at.
//
// - Length count (the older serial families): from bit 0 a run of at least 8 1s, the preamble
//   0010, a 24-bit length count (most significant bit first) and 1111.
// - Sync word (the packet families): dummy bytes (0xFF, and the bus-width detection words
//   0x000000BB 0x11220044), then the sync word 0xAA995566, then 32-bit big-endian packets:
//   type 1 (bits 31-29 = 001) writes or reads a register (bits 17-13; bits 26-18 are 0) with
//   the words that follow (bits 10-0), type 2 (010) goes on writing the last register with a
//   word count of 27 bits. The packets are followed up to the first word that is no such
//   header.

enum class BitstreamKind { None, LengthCount, SyncWord };

struct BitstreamInspection {
    BitstreamKind kind = BitstreamKind::None;
    uint32_t bufferBytes = 0;
    // The first byte of the 0xFF run that ends the buffer; bufferBytes when the last byte is not
    // 0xFF.
    uint32_t erasedFrom = 0;
    // The bitstream goes on past the end of the buffer: cut short, or the first part of an image
    // that a cascade of PROMs holds.
    bool runsPastEnd = false;

    // LengthCount: the 24-bit count, in bits.
    uint32_t lengthCountBits = 0;

    // SyncWord: the sync word's first byte.
    uint32_t syncOffset = 0;
    // The value of a one-word write to the IDCODE register (12, or 14 in the families before
    // 12 was given to it) that carries the maker's JEDEC code, when there is one.
    std::optional<uint32_t> idcode;
    // The words of the type 2 packets, when there are any.
    std::optional<uint64_t> type2Words;
    // Where the packets end: the byte after the last one. Nothing when they run past the end.
    std::optional<uint64_t> packetsEnd;
};

// Reads data[0, size), which holds the buffer (bytes as the PROM holds them).
BitstreamInspection InspectBitstream(const uint8_t* data, uint32_t size);

// The lines the station and promtool show for it, the first naming what was found.
std::vector<std::string> InspectionLines(const BitstreamInspection& inspection);
