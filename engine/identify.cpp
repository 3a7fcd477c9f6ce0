// Finds out which catalogue type sits in the socket and reads its option bits.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/access_path.h"
#include "engine/link_clock.h"
#include "engine/part_still_answers.h"
#include "engine/programmer.h"
#include "engine/status_line.h"
#include "protocol/port_driver_protocol.h"
#include "wire/identifier.h"
#include "wire/option_bit.h"

using namespace port_driver;

namespace {

constexpr uint16_t kManufacturerCode = 0xC9;

// One place to look for an identifier: every type that shares an identifier position is
// programmed at the same supply, so one probe per (clocks, supply) pair finds them all.
struct Probe {
    uint32_t idClocks;
    int16_t supplyCode;
};

std::vector<Probe> BuildProbeList(const DeviceCatalog& catalog) {
    std::vector<Probe> probes;
    for (size_t i = 0; i < catalog.GetCount(); ++i) {
        const PromDevice& device = catalog.GetAt(i);
        const bool known = std::any_of(probes.begin(), probes.end(), [&device](const Probe& probe) {
            return probe.idClocks == device.idClocks && probe.supplyCode == device.programSupply;
        });
        if (!known) {
            probes.push_back({device.idClocks, device.programSupply});
        }
    }
    return probes;
}

// Walks the whole catalogue, naming each entry on the status line, for the first type that
// sits at this identifier position with this device code.
const PromDevice* MatchDevice(const DeviceCatalog& catalog, uint32_t idClocks, uint16_t deviceCode) {
    for (size_t i = 0; i < catalog.GetCount(); ++i) {
        const PromDevice& device = catalog.GetAt(i);
        SetStatusText("Checking: " + device.name);
        if (device.idClocks == idClocks && device.idCode == deviceCode) {
            return &device;
        }
    }
    return nullptr;
}

}  // namespace

bool Programmer::Identify(bool withOptions) {
    const PromDevice* found = FindPartInSocket(withOptions);
    if (!found || !withOptions) {
        return found != nullptr;
    }
    return ResizeBuffer(found->sizeBits / 8);
}

bool Programmer::IdentifyBeforeProgramming() {
    return FindPartInSocket(true) != nullptr;
}

const PromDevice* Programmer::FindPartInSocket(bool withOptions) {
    currentDevice = nullptr;
    optionBitsKnown = false;
    // No verdict of an earlier operation may pass for this one's.
    failureText.clear();
    const std::vector<Probe> probes = BuildProbeList(*this);

    const platform::RaisedPriority raised(timingPriority);
    ShowStatusLine();
    SetStatusText("Part Identify");
    std::string probeText = "Part Identify: ";
    for (const Probe& probe : probes) {
        if (MustEnd()) {
            break;
        }
        probeText += '.';
        SetStatusText(probeText);
        uint16_t deviceCode = 0;
        if (ReadIdentifier(probe.idClocks, probe.supplyCode, deviceCode) != kManufacturerCode) {
            continue;
        }
        const PromDevice* match = MatchDevice(*this, probe.idClocks, deviceCode);
        if (!match) {
            continue;
        }
        HideStatusLine();
        currentDevice = match;
        if (!withOptions) {
            return match;
        }
        ReadOptionBits();
        if (MustEnd()) {
            // Option bits read without the port are not the part's.
            failureText = EndedText();
            currentDevice = nullptr;
            return nullptr;
        }
        // A part pulled, or a programmer that lost power or cable, reads as all option bits
        // programmed: the part must still present its identifier after them. A part pushed into
        // the powered socket reads so too, until the power-up that asks for the identifier: the
        // reset bit, which lies before the identifier, is read again there and must read the same.
        int32_t resetAgain = -1;
        const auto resetBit = [this, &resetAgain]() -> std::optional<uint32_t> {
            Path().ReadOptionBit(currentDevice->optionClocks, resetAgain);
            return currentDevice->optionClocks;
        };
        if (ReadIdentifier(probe.idClocks, probe.supplyCode, deviceCode, resetBit) != kManufacturerCode ||
            deviceCode != match->idCode) {
            failureText = std::string("The PROM stopped answering during identification: ") + kPartGoneWhy;
            currentDevice = nullptr;
            return nullptr;
        }
        if (resetAgain != resetPolarity) {
            failureText = PartAnswerText(*this, PartAnswer::PartChanged, "identification");
            currentDevice = nullptr;
            return nullptr;
        }
        optionBitsKnown = true;
        return match;
    }
    HideStatusLine();
    BlameAProgrammerGone(*this);
    if (MustEnd()) {
        failureText = EndedText();
    }
    return nullptr;
}

uint16_t Programmer::ReadIdentifier(uint32_t clockCount, int16_t supplyCode, uint16_t& deviceCode,
                                    const OnTheWay& onTheWay) {
    uint16_t manufacturer = 0;
    deviceCode = 0;
    SetPowerMode(POWER_PROGRAM, supplyCode);
    std::optional<uint32_t> clocksOnTheWay;   // none after a stop in the wait: nothing is read
    if (Delay(link, 100)) {
        clocksOnTheWay = onTheWay ? onTheWay() : 0;
    }
    if (clocksOnTheWay) {
        manufacturer = Path().ReadIdentifierCodes(clockCount - *clocksOnTheWay, supplyCode, deviceCode);
    }
    SetPowerMode(POWER_OFF, supplyCode);
    return manufacturer;
}

void Programmer::ReadOptionBits() {
    if (!currentDevice) {
        return;
    }
    const int16_t supply = currentDevice->programSupply;
    SetPowerMode(POWER_PROGRAM, supply);
    Path().ReadOptionBit(currentDevice->optionClocks, resetPolarity);
    if (IsExtended(*currentDevice)) {
        // Each option bit needs its own power-up: the clocks count from where it leaves the part.
        SetPowerMode(POWER_OFF, supply);
        SetPowerMode(POWER_PROGRAM, supply);
        Path().ReadOptionBit(wire::kExpressOutputClocks, expressOutput);
        SetPowerMode(POWER_OFF, supply);
        SetPowerMode(POWER_PROGRAM, supply);
        Path().ReadOptionBit(wire::kBusyPinClocks, busyPin);
    } else {
        // A part without these bits must not inherit an earlier extended part's settings.
        expressOutput = 1;
        busyPin = 1;
    }
    SetPowerMode(POWER_OFF, supply);
}

uint16_t DirectPath::ReadIdentifierCodes(uint32_t clockCount, int16_t supplyCode, uint16_t& deviceCode) {
    LinkClock clock(programmer, supplyCode);
    const wire::IdentifierCodes codes =
        wire::ReadIdentifierCodes(programmer.link, clock, SupplySelect(supplyCode), clockCount);
    deviceCode = codes.device;
    return codes.manufacturer;
}

uint16_t DriverPath::ReadIdentifierCodes(uint32_t clockCount, int16_t supplyCode, uint16_t& deviceCode) {
    PortLink& link = programmer.link;
    // The identifier position is always probed with the 5 V read supply in the packet.
    link.FillRequestHeader(clockCount, 50, POWER_PROGRAM, SupplySelect(supplyCode));
    if (!link.SendRequest(kIdentifierRead, kHeaderSize, kSmallOutputSize)) {
        return 0;
    }
    deviceCode = Get16(link.requestBuffer.data() + 2);
    return Get16(link.requestBuffer.data());
}

// The option is 1 while its bit is unprogrammed.
void DirectPath::ReadOptionBit(uint32_t clockCount, int32_t& option) {
    const PromDevice& device = *programmer.currentDevice;
    LinkClock clock(programmer, device.programSupply);
    option = wire::ReadOptionBitUnprogrammed(programmer.link, clock, SupplySelect(device.programSupply), clockCount)
                 ? 1
                 : 0;
}

void DriverPath::ReadOptionBit(uint32_t clockCount, int32_t& option) {
    const PromDevice& device = *programmer.currentDevice;
    PortLink& link = programmer.link;
    link.FillRequestHeader(clockCount, device.readSupply, POWER_PROGRAM, SupplySelect(device.programSupply));
    if (link.SendRequest(kOptionBitRead, kHeaderSize, kSmallOutputSize)) {
        option = link.requestBuffer[0];
    }
}
