#include "engine/part_texts.h"

#include <cstdio>

namespace part_text {

std::string PromName(const std::string& name) {
    return "PROM name: " + name;
}

std::string PromSize(uint32_t sizeBits) {
    return "PROM size: " + std::to_string(sizeBits) + " x 1 bit";
}

std::string WordSize(uint32_t wordSize) {
    return "Word size: " + std::to_string(wordSize) + " bits";
}

std::string ResetActiveInPanel(int32_t resetPolarity) {
    return resetPolarity == 1 ? "Reset Active: High" : "Reset Active: Low";
}

std::string ResetActive(int32_t resetPolarity) {
    return resetPolarity == 1 ? "Reset active: High" : "Reset active: Low";
}

std::string ExpressOutput(int32_t expressOutput) {
    return expressOutput == 1 ? "Express Output: Serial" : "Express Output: Parallel";
}

std::string BusyPin(int32_t busyPin) {
    return busyPin == 1 ? "Busy Pin: Floating" : "Busy Pin: Pulled Down";
}

std::string ManufacturerCode() {
    return "Manufacturer Code: FF FF FF C9";
}

std::string DeviceCode(uint16_t idCode) {
    char text[48];
    std::snprintf(text, sizeof text, "Device ID or Product Code: FF FF FF %02X", unsigned{idCode});
    return text;
}

}  // namespace part_text
