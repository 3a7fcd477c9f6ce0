// Margin verify: compares the whole part with the buffer and reports the first difference.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>

#include "engine/access_path.h"
#include "engine/array_image.h"
#include "engine/link_clock.h"
#include "engine/part_still_answers.h"
#include "engine/programmer.h"
#include "engine/status_line.h"
#include "protocol/port_driver_protocol.h"
#include "wire/word_stream.h"

using namespace port_driver;

namespace {

template <typename... Values>
std::string Format(const char* format, Values... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

bool DriverIsOpen(const Programmer& programmer) {
    return programmer.link.driverOpened && programmer.link.driverHandle != platform::kNoDevice;
}

// The driver compares chunk by chunk. A chunk it does not answer is not verified, so the
// verify cannot pass; without an open driver nothing is sent and the progress stays 0.
bool VerifyByDriver(Programmer& programmer, uint16_t& progress, const ArrayImage& image) {
    const PromDevice& device = *programmer.currentDevice;
    const uint32_t length = device.sizeBits / 8;
    const uint32_t chunkLimit = DriverChunkBytes(device);
    const int16_t mode = IsExtended(device) ? POWER_PROGRAM : POWER_READ;
    uint8_t* packet = programmer.link.requestBuffer.data();
    uint32_t remaining = length;
    while (remaining > 0) {
        if (programmer.MustEnd()) {
            programmer.failureText = programmer.EndedText();
            return false;
        }
        const uint32_t chunk = std::min(chunkLimit, remaining);
        const uint32_t offset = length - remaining;
        programmer.link.FillRequestHeader(chunk, device.readSupply, mode, SupplySelect(device.programSupply));
        image.CopyTo(packet + kHeaderSize, offset, chunk);
        const bool sent = DriverIsOpen(programmer);
        if (programmer.link.SendRequest(kVerifyChunk, length + kHeaderSize, kRequestBufferSize)) {
            const uint32_t matched = Get32(packet);
            if (matched < chunk) {
                programmer.failureText = Format(
                    "Failed Margin Verify in the data word beginning at byte location %x ", offset + matched);
                return false;
            }
            progress = 100;
        } else if (programmer.MustEnd()) {
            programmer.failureText = programmer.EndedText();   // the driver ended the request for it
            return false;
        } else if (sent) {
            programmer.failureText =
                Format("Margin Verify got no answer from the port driver at byte location %x ", offset);
            return false;
        }
        remaining -= chunk;
        ShowProgress(length - remaining, length, "Part Verify");
    }
    return true;
}

// Extended parts, in programming mode: the part presents a word, shifted out with data clocks.
bool VerifyWords(Programmer& programmer, uint16_t& progress, const ArrayImage& image) {
    const PromDevice& device = *programmer.currentDevice;
    const uint32_t length = device.sizeBits / 8;
    const uint32_t wordBytes = WordBytes(device);
    const uint8_t s = SupplySelect(device.programSupply);
    LinkClock clock(programmer, device.programSupply);
    uint8_t expected[16];
    for (uint32_t pos = 0; pos < length; pos += wordBytes) {
        if (programmer.MustEnd()) {
            programmer.failureText = programmer.EndedText();
            return false;
        }
        image.CopyTo(expected, pos, wordBytes);
        const uint32_t matched = wire::VerifyWord(programmer.link, clock, s, expected, wordBytes);
        if (matched < wordBytes) {
            programmer.failureText = Format("Failed Margin Verify at byte location %x ", pos + matched);
            // The word's progress step runs once more, as at the end of the array.
            progress = PercentOf(length + wordBytes, length);
            if (length % 100 == 0) {
                ShowProgress(length, length, "Part Verify");
            }
            return false;
        }
        progress = PercentOf(pos + wordBytes, length);
        if (pos % 100 == 0) {
            ShowProgress(pos, length, "Part Verify");
        }
    }
    return true;
}

// Other parts, in read mode: each address clock brings the next bit.
bool VerifySerial(Programmer& programmer, uint16_t& progress, const ArrayImage& image) {
    const PromDevice& device = *programmer.currentDevice;
    const uint32_t length = device.sizeBits / 8;
    LinkClock clock(programmer, device.programSupply);
    for (uint32_t i = 0; i < length; ++i) {
        if (programmer.MustEnd()) {
            programmer.failureText = programmer.EndedText();
            return false;
        }
        const uint8_t value = wire::ReadSerialByte(programmer.link, clock);
        progress = PercentOf(i + 1, length);
        const uint8_t expected = image[i];
        if (value != expected) {
            const int firstBit = std::countr_zero(static_cast<unsigned>(value ^ expected));
            programmer.failureText =
                Format("Failed Margin Verify at bit location %d ", static_cast<int>(i * 8) + firstBit);
            return false;
        }
        if (i % 100 == 0) {
            ShowProgress(i, length, "Part Verify");
        }
    }
    return true;
}

// A compare passes only when the part answered to its end and is still the part compared: a
// pulled part reads as erased, and a port whose card is gone as all zeros. A plain part's /CEO
// must have gone low after its last bit.
bool PartAnsweredToTheEnd(Programmer& programmer, const ArrayImage& image, const char* run) {
    const uint32_t length = programmer.currentDevice->sizeBits / 8;
    const PartAnswer answer = CheckPartStillAnswers(programmer, length, image);
    if (answer == PartAnswer::Answers) {
        return true;
    }
    programmer.failureText = answer == PartAnswer::PartGone && !IsExtended(*programmer.currentDevice)
                                 ? "/CEO did not go Low after successful Margin Verify Part Compare"
                                 : PartAnswerText(programmer, answer, run);
    return false;
}

}  // namespace

bool DirectPath::VerifyArray(uint16_t& progress, const ArrayImage& image) {
    return IsExtended(*programmer.currentDevice) ? VerifyWords(programmer, progress, image)
                                                 : VerifySerial(programmer, progress, image);
}

bool DriverPath::VerifyArray(uint16_t& progress, const ArrayImage& image) {
    return VerifyByDriver(programmer, progress, image);
}

int32_t Programmer::VerifyDevice(uint16_t* progress, const uint8_t* data, const char* run) {
    *progress = 0;
    failureText.clear();
    if (!currentDevice) {
        return 0;
    }
    const int16_t supply = currentDevice->programSupply;
    const bool extended = IsExtended(*currentDevice);
    const platform::RaisedPriority raised(timingPriority);
    ShowStatusLine();
    SetStatusText("Power On - Part Verify");
    SetPowerMode(POWER_OFF, supply);
    SetPowerMode(extended ? POWER_PROGRAM : POWER_READ, supply);
    SetStatusText("Part Verify");

    const ArrayImage image{data, bufferLength};
    // A compare that looked at nothing (no driver) has its progress at 0 and fails on that.
    bool matched = Path().VerifyArray(*progress, image) && (*progress < 100 || PartAnsweredToTheEnd(*this, image, run));

    SetStatusText("Power Off - Part Verify");
    SetPowerMode(POWER_OFF, supply);
    HideStatusLine();
    if (!matched) {
        NameWhatFailed(*this, run);
    }
    if (link.AccessLost()) {
        // What was read after the port went away says nothing of the part.
        failureText = link.LostAccessText();
        matched = false;
    }
    return matched ? 0 : 1;
}
