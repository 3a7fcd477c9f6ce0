#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/device_transport.h"
#include "protocol/port_driver_protocol.h"
#include "wire/registers.h"

// Stands in for the port driver: records every request and answers it from a script. Register
// reads give a programmer at rest (pulse answer high, /CEO low) that passes the presence check:
// its loop-back answers data bit 1 inverted while data bit 4 is up, and a pulse request runs from
// the second look until it is withdrawn. By default the chunk requests are answered as wholly
// programmed or matched, array reads from `array` (from its start again after any register
// write: a power-up, a reset), and, once `identifierCode` is set, identifier reads with 0xC9 and
// it; anything else gets no answer.
class ScriptedDriver {
public:
    struct Request {
        uint32_t code;
        std::vector<uint8_t> packet;   // what the request carries (a chunk request: its header and chunk)
        uint32_t inSize;
        uint32_t outSize;
        std::vector<uint8_t> header;   // the first 12 bytes of the packet
        std::vector<uint8_t> data;     // a chunk request's bytes, after its header
        uint32_t Argument() const { return port_driver::Get32(packet.data()); }
    };
    // Writes the answer into `out`; returns the bytes returned, or -1 for a failed request.
    using Answer = std::function<int(const Request&, uint8_t* out)>;

    ScriptedDriver() {
        platform::RegisterDevice(port_driver::kDeviceName, [this] { return std::make_unique<Session>(*this); });
    }
    ~ScriptedDriver() { platform::UnregisterDevice(port_driver::kDeviceName); }
    ScriptedDriver(const ScriptedDriver&) = delete;
    ScriptedDriver& operator=(const ScriptedDriver&) = delete;

    std::vector<Request> Requests(uint32_t code) const {
        std::vector<Request> found;
        std::copy_if(requests.begin(), requests.end(), std::back_inserter(found),
                     [code](const Request& r) { return r.code == code; });
        return found;
    }
    // Every request but the register reads and writes.
    std::vector<Request> CommandRequests() const {
        std::vector<Request> commands;
        std::copy_if(requests.begin(), requests.end(), std::back_inserter(commands), [](const Request& r) {
            return r.code != port_driver::kWriteRegister && r.code != port_driver::kReadRegister;
        });
        return commands;
    }

    std::vector<Request> requests;
    uint8_t statusAtRest = 0x80;
    std::vector<uint8_t> array;   // the part's array, for array reads
    std::optional<uint16_t> identifierCode;
    bool answerChunks = true;   // false: chunk requests fail
    Answer answer = [this](const Request& r, uint8_t* out) { return AnswerAsTold(r, out); };

private:
    void Write(uint8_t offset, uint8_t value) {
        arrayPosition = 0;
        if (offset != 0) {
            return;
        }
        const uint8_t fell = data & ~value;
        data = value;
        if (fell & wire::line::kProgramLevel) {
            looksSincePulseRequest = 0;
        } else if (value & wire::line::kProgramLevel) {
            looksSincePulseRequest = -1;
        }
    }
    uint8_t Status() {
        using namespace wire;
        uint8_t value = statusAtRest;
        if (!(value & status::kPulseIdle)) {
            return value;   // no programmer there
        }
        if (data & line::kShift) {
            value = static_cast<uint8_t>((value & ~status::kDataOut) | (data & line::kSerialIn ? 0 : status::kDataOut));
        }
        if (looksSincePulseRequest >= 0 && looksSincePulseRequest++ >= 1) {
            value &= static_cast<uint8_t>(~status::kPulseIdle);
        }
        return value;
    }

    uint8_t data = 0;
    int looksSincePulseRequest = -1;   // -1 while no pulse is asked for
    size_t arrayPosition = 0;

    int AnswerAsTold(const Request& r, uint8_t* out) {
        using namespace port_driver;
        if (r.code == kReadChunk && arrayPosition + r.Argument() <= array.size()) {
            std::copy_n(array.begin() + arrayPosition, r.Argument(), out);
            arrayPosition += r.Argument();
            return static_cast<int>(r.Argument());
        }
        if (r.code == kProgramChunk || r.code == kVerifyChunk) {
            if (!answerChunks) {
                return -1;
            }
            Put32(out, r.Argument());
            return 4;
        }
        if (r.code == kIdentifierRead && identifierCode) {
            Put16(out, 0xC9);
            Put16(out + 2, *identifierCode);
            return 4;
        }
        return 0;
    }

    class Session final : public platform::DeviceSession {
    public:
        explicit Session(ScriptedDriver& driver) : driver(driver) {}
        bool Control(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                     uint32_t* bytesReturned) override {
            using namespace port_driver;
            // A chunk request carries the whole part's length; only its header and chunk matter.
            uint32_t recorded = inSize;
            uint32_t dataStart = recorded;
            if (code == kProgramChunk) {
                dataStart = kProgramHeaderSize;
                recorded = std::min(inSize, kProgramHeaderSize + Get32(in) * (in[kWordSizeOffset] / 8u));
            } else if (code == kVerifyChunk) {
                dataStart = kHeaderSize;
                recorded = std::min(inSize, kHeaderSize + Get32(in));
            }
            Request request{code, std::vector<uint8_t>(in, in + recorded), inSize, outSize, {}, {}};
            request.header.assign(in, in + std::min(recorded, kProgramHeaderSize));
            if (dataStart < recorded) {
                request.data.assign(in + dataStart, in + recorded);
            }
            driver.requests.push_back(std::move(request));
            if (code == kWriteRegister) {
                driver.Write(in[0], in[4]);
                out[0] = in[4];
                *bytesReturned = 1;
                return true;
            }
            if (code == kReadRegister) {
                out[0] = driver.Status();
                *bytesReturned = 1;
                return true;
            }
            const int answered = driver.answer(driver.requests.back(), out);
            *bytesReturned = answered < 0 ? 0 : static_cast<uint32_t>(answered);
            return answered >= 0;
        }

    private:
        ScriptedDriver& driver;
    };
};
