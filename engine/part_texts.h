#pragma once
#include <cstdint>
#include <string>

#include "catalog/prom_device.h"

// The lines that describe a part to the operator, the same in the station's window, its PROM
// information and promtool. The window's reset line spells "Active" with a capital, the
// information's "active" without, as they always have.
namespace part_text {

std::string PromName(const std::string& name);          // "PROM name: XC17V16"
std::string PromSize(uint32_t sizeBits);                // "PROM size: 16777216 x 1 bit"
std::string WordSize(uint32_t wordSize);                // "Word size: 128 bits"
std::string ResetActiveInPanel(int32_t resetPolarity);  // "Reset Active: High"
std::string ResetActive(int32_t resetPolarity);         // "Reset active: High"
std::string ExpressOutput(int32_t expressOutput);       // "Express Output: Serial"
std::string BusyPin(int32_t busyPin);                   // "Busy Pin: Floating"
std::string ManufacturerCode();                         // "Manufacturer Code: FF FF FF C9"
std::string DeviceCode(uint16_t idCode);                // "Device ID or Product Code: FF FF FF 7C"

}  // namespace part_text
