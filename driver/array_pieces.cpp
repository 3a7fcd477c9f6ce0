#include "driver/array_pieces.h"

#include <algorithm>

#include "wire/word_stream.h"

namespace driver {
namespace {

bool IsWordPiece(const ArrayPiece& piece) {
    return piece.header.powerMode == wire::POWER_PROGRAM;
}

// Bytes of the word that starts at `wordStart` (the piece may end inside its last word).
uint32_t WordLength(const ArrayPiece& piece, uint32_t wordStart) {
    return std::min(piece.length, wordStart + piece.wordBytes) - wordStart;
}

}  // namespace

bool ReadPiece(PortSignals& signals, const ArrayPiece& piece, uint8_t* out) {
    wire::RegisterClock clock(signals, ClockLinesOf(piece.header));
    if (!IsWordPiece(piece)) {
        for (uint32_t i = 0; i < piece.length; ++i) {
            if (!signals.KeepGoing()) {
                return false;
            }
            out[i] = wire::ReadSerialByte(signals, clock);
        }
        return true;
    }
    for (uint32_t wordStart = 0; wordStart < piece.length; wordStart += piece.wordBytes) {
        if (!signals.KeepGoing()) {
            return false;
        }
        wire::ReadWord(signals, clock, piece.header.supplySelect, out + wordStart, WordLength(piece, wordStart));
    }
    return true;
}

std::optional<bool> BlankCheckPiece(PortSignals& signals, const ArrayPiece& piece) {
    wire::RegisterClock clock(signals, ClockLinesOf(piece.header));
    if (!IsWordPiece(piece)) {
        for (uint32_t i = 0; i < piece.length; ++i) {
            if (!signals.KeepGoing()) {
                return std::nullopt;
            }
            if (wire::ReadSerialByte(signals, clock) != 0xFF) {
                return false;
            }
        }
        return true;
    }
    for (uint32_t wordStart = 0; wordStart < piece.length; wordStart += piece.wordBytes) {
        if (!signals.KeepGoing()) {
            return std::nullopt;
        }
        if (!wire::BlankCheckWord(signals, clock, piece.header.supplySelect, WordLength(piece, wordStart))) {
            return false;
        }
    }
    return true;
}

std::optional<uint32_t> VerifyPiece(PortSignals& signals, const ArrayPiece& piece, const uint8_t* expected) {
    wire::RegisterClock clock(signals, ClockLinesOf(piece.header));
    if (!IsWordPiece(piece)) {
        for (uint32_t i = 0; i < piece.length; ++i) {
            if (!signals.KeepGoing()) {
                return std::nullopt;
            }
            if (wire::ReadSerialByte(signals, clock) != expected[i]) {
                return i;
            }
        }
        return piece.length;
    }
    for (uint32_t wordStart = 0; wordStart < piece.length; wordStart += piece.wordBytes) {
        if (!signals.KeepGoing()) {
            return std::nullopt;
        }
        const uint32_t length = WordLength(piece, wordStart);
        if (wire::VerifyWord(signals, clock, piece.header.supplySelect, expected + wordStart, length) < length) {
            return wordStart;
        }
    }
    return piece.length;
}

}  // namespace driver
