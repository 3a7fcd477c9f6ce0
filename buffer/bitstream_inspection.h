#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a buffer holds, seen as an FPGA configuration bitstream: the buffer's bytes reversed
// (see ReversedBits) are the bitstream as the FPGA takes it, or, in a buffer that holds it in
// the other bit order, the bytes as they are. Two kinds are recognised, each by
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

// How the buffer's bytes hold the bitstream. The PROM must hold each byte reversed; a record
// file some tools write holds the bytes as the FPGA takes them, the other order, which a
// programmed part would shift out backwards to an FPGA that never configures.
enum class BitOrder {
    Reversed,   // each byte reversed, as the PROM shifts it out
    AsTaken,    // each byte as the FPGA takes it: the other order
};

struct BitstreamInspection {
    BitstreamKind kind = BitstreamKind::None;
    // The order the bitstream was found in: the reversed one is looked for first.
    BitOrder order = BitOrder::Reversed;
    uint32_t bufferBytes = 0;
    // The byte where the bitstream's header lies: the sync word's first, or the one that holds
    // the preamble's first bit.
    uint32_t headerOffset = 0;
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

// Reads data[0, size), which holds the buffer (bytes as the PROM holds them); a bitstream in
// the other bit order is looked for only where none is found in the reversed one.
BitstreamInspection InspectBitstream(const uint8_t* data, uint32_t size);

// Whether data[0, size) holds a bitstream in the other bit order (BitOrder::AsTaken).
bool HoldsOtherBitOrder(const uint8_t* data, uint32_t size);

// What the operator is told of such a buffer, after "The file holds " or "The buffer holds ".
inline constexpr char kOtherBitOrderText[] =
    "an FPGA bitstream in the other bit order: each byte as the FPGA takes it, not reversed as the PROM "
    "shifts it out; a PROM programmed from it cannot configure the FPGA";

// "byte 160 (0xA0)": a place in the buffer as the lines below name it.
std::string ByteOffsetText(uint64_t offset);

// The lines the station and promtool show for it, the first naming what was found, the second
// (when it is a bitstream) its bit order.
std::vector<std::string> InspectionLines(const BitstreamInspection& inspection);
