// Streams the data array of the identified part out of the socket: the blank check and the read.
// Plain parts shift their array out bit by bit in read mode; extended parts present one word per
// address in programming mode. The port driver streams the array in pieces of its own.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/array_image.h"
#include "engine/array_stream.h"
#include "engine/link_clock.h"
#include "engine/part_still_answers.h"
#include "engine/programmer.h"
#include "engine/status_line.h"
#include "protocol/port_driver_protocol.h"
#include "wire/word_stream.h"

using namespace port_driver;

namespace {

int16_t StreamingPowerMode(const PromDevice& device) {
    return IsExtended(device) ? POWER_PROGRAM : POWER_READ;
}

// Sends one driver request for the next `length` bytes of the array, with the socket as the
// streaming power-up left it. True when the driver answered.
bool SendPieceRequest(Programmer& programmer, uint32_t code, uint32_t length, uint32_t outSize) {
    const PromDevice& device = *programmer.currentDevice;
    programmer.link.FillRequestHeader(length, device.readSupply, StreamingPowerMode(device),
                                 SupplySelect(device.programSupply));
    return programmer.link.SendRequest(code, kHeaderSize, outSize);
}

// The wire sequences of direct mode, with the supply select of the current part worked out once
// for the whole stream.
class DirectStream {
public:
    explicit DirectStream(Programmer& programmer)
        : registers(programmer.link), clock(programmer, programmer.currentDevice->programSupply),
          s(SupplySelect(programmer.currentDevice->programSupply)) {}

    uint8_t SerialByte() { return wire::ReadSerialByte(registers, clock); }
    void ReadWord(uint8_t* out, uint32_t bytes) { wire::ReadWord(registers, clock, s, out, bytes); }
    bool BlankCheckWord(uint32_t bytes) { return wire::BlankCheckWord(registers, clock, s, bytes); }

private:
    wire::Registers& registers;
    LinkClock clock;
    const uint8_t s;
};

int32_t DriverBlankCheck(Programmer& programmer, uint32_t total) {
    const uint32_t pieceLength = DriverChunkBytes(*programmer.currentDevice);
    int32_t result = 1;
    uint32_t remaining = total;
    while (remaining > 0 && result == 1 && !programmer.MustEnd()) {
        const uint32_t piece = std::min(pieceLength, remaining);
        if (SendPieceRequest(programmer, kBlankCheck, piece, kSmallOutputSize)) {
            result = programmer.link.requestBuffer[0];
        }
        remaining -= piece;
        ShowProgress(total - remaining, total, "Blank Check");
    }
    return result;
}

int32_t SerialBlankCheck(Programmer& programmer, uint32_t total) {
    DirectStream stream(programmer);
    for (uint32_t b = 0; b < total && !programmer.MustEnd(); ++b) {
        if (stream.SerialByte() != 0xFF) {
            return 0;
        }
        if (b % 100 == 0) {
            ShowProgress(b, total, "Blank Check");
        }
    }
    return 1;
}

int32_t WordBlankCheck(Programmer& programmer, uint32_t total) {
    DirectStream stream(programmer);
    const uint32_t wordBytes = programmer.currentDevice->wordSize / 8;
    for (uint32_t b = 0; b < total && !programmer.MustEnd(); b += wordBytes) {
        if (!stream.BlankCheckWord(wordBytes)) {
            return 0;
        }
        if (b % 100 == 0) {
            ShowProgress(b, total, "Blank Check");
        }
    }
    return 1;
}

// A failed request ends the transfer (after its progress step); what was not fetched keeps
// its earlier contents. True when every piece came.
bool DriverRead(Programmer& programmer, uint8_t* out, uint32_t total, const char* label) {
    const uint32_t pieceLength = DriverChunkBytes(*programmer.currentDevice);
    uint32_t remaining = total;
    bool complete = true;
    while (remaining > 0 && programmer.link.lastResult && !programmer.MustEnd()) {
        const uint32_t piece = std::min(pieceLength, remaining);
        if (SendPieceRequest(programmer, kReadChunk, piece, kRequestBufferSize)) {
            std::memcpy(out + (total - remaining), programmer.link.requestBuffer.data(), piece);
        } else {
            complete = false;
        }
        remaining -= piece;
        if (label) {
            ShowProgress(total - remaining, total, label);
        }
    }
    return complete && remaining == 0;
}

bool SerialRead(Programmer& programmer, uint8_t* out, uint32_t total, const char* label) {
    DirectStream stream(programmer);
    for (uint32_t b = 0; b < total; ++b) {
        if (programmer.MustEnd()) {
            return false;
        }
        out[b] = stream.SerialByte();
        if (label && b % 100 == 0) {
            ShowProgress(b, total, label);
        }
    }
    return true;
}

// `total` may end inside a word when the buffer is shorter than the part.
bool WordRead(Programmer& programmer, uint8_t* out, uint32_t total, const char* label) {
    DirectStream stream(programmer);
    const uint32_t wordBytes = programmer.currentDevice->wordSize / 8;
    for (uint32_t b = 0; b < total; b += wordBytes) {
        if (programmer.MustEnd()) {
            return false;
        }
        stream.ReadWord(out + b, std::min(wordBytes, total - b));
        if (label && b % 100 == 0) {
            ShowProgress(b, total, label);
        }
    }
    return true;
}

// A part that reads erased must still be there, and still erased at its start; one that reads
// programmed must at least have been read through a programmer (a port whose card is gone reads
// all zeros).
PartAnswer AnswerAfterBlankCheck(Programmer& programmer, int32_t result, uint32_t total) {
    if (programmer.MustEnd()) {
        return PartAnswer::ProgrammerGone;
    }
    if (result == 1) {
        return CheckPartStillAnswers(programmer, total, ArrayImage{nullptr, 0});
    }
    programmer.link.ReadStatusAtRest();
    return programmer.MustEnd() ? PartAnswer::ProgrammerGone : PartAnswer::Answers;
}

void PowerUpForStreaming(Programmer& programmer) {
    const PromDevice& device = *programmer.currentDevice;
    programmer.SetPowerMode(POWER_OFF, device.programSupply);
    programmer.SetPowerMode(StreamingPowerMode(device), device.programSupply);
}

}  // namespace

int32_t DirectPath::BlankCheckArray(uint32_t total) {
    return IsExtended(*programmer.currentDevice) ? WordBlankCheck(programmer, total)
                                                 : SerialBlankCheck(programmer, total);
}

int32_t DriverPath::BlankCheckArray(uint32_t total) {
    return DriverBlankCheck(programmer, total);
}

bool DirectPath::ReadArray(uint8_t* out, uint32_t total, const char* label) {
    return IsExtended(*programmer.currentDevice) ? WordRead(programmer, out, total, label)
                                                 : SerialRead(programmer, out, total, label);
}

bool DriverPath::ReadArray(uint8_t* out, uint32_t total, const char* label) {
    return DriverRead(programmer, out, total, label);
}

PartAnswer ReadArrayInto(Programmer& programmer, uint8_t* out, uint32_t total, const char* label) {
    PowerUpForStreaming(programmer);
    SetStatusText(label);
    const bool complete = programmer.Path().ReadArray(out, total, label);
    if (programmer.MustEnd()) {
        return PartAnswer::ProgrammerGone;
    }
    return complete ? CheckPartStillAnswers(programmer, total, ArrayImage{out, total}) : PartAnswer::PartGone;
}

int32_t Programmer::BlankCheck() {
    // No verdict of an earlier operation may pass for this one's.
    failureText.clear();
    if (!currentDevice) {
        return 1;
    }
    const uint32_t total = currentDevice->sizeBits / 8;
    const platform::RaisedPriority raised(timingPriority);
    ShowStatusLine();
    SetStatusText("Power On - Blank Check");
    PowerUpForStreaming(*this);
    SetStatusText("Blank Check");
    int32_t result = Path().BlankCheckArray(total);
    const PartAnswer answer = AnswerAfterBlankCheck(*this, result, total);
    if (answer != PartAnswer::Answers) {
        // Not every byte was looked at, not through a programmer, or not all of them on this part:
        // it cannot be called blank.
        failureText = PartAnswerText(*this, answer, "blank check");
        result = 0;
    }
    SetStatusText("Power Off - Blank Check");
    SetPowerMode(POWER_OFF, currentDevice->programSupply);
    HideStatusLine();
    return result;
}

void Programmer::ReadPart() {
    if (!currentDevice || !buffer) {
        return;
    }
    // The part may be larger than the buffer (the program command can make another type
    // current without resizing it): the transfer stops where the buffer ends.
    const uint32_t total = std::min(currentDevice->sizeBits / 8, bufferLength);
    failureText.clear();
    const platform::RaisedPriority raised(timingPriority);
    ShowStatusLine();
    SetStatusText("Power On - Part Read");
    const PartAnswer answer = ReadArrayInto(*this, buffer.get(), total, "Part Read");
    SetStatusText("Power Off - Part Read");
    SetPowerMode(POWER_OFF, currentDevice->programSupply);
    HideStatusLine();
    bufferStateText = "Buffer State: " + currentDevice->name + " contents";
    if (MustEnd()) {
        failureText = EndedText();
        bufferStateText += link.AccessLost() ? ", read failed" : ", read stopped by the operator";
    } else if (answer != PartAnswer::Answers) {
        failureText = PartAnswerText(*this, answer, "read");
        bufferStateText += ", read failed";
    }
}
