#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/platform_value.h"

// The two ways the station reaches the port: the engine drives the registers itself, or every
// access goes to the port driver.
enum class PortAccess { Direct, Driver };

inline uint32_t PlatformVersionOf(PortAccess access) {
    return platform::PlatformVersionFor(access == PortAccess::Direct);
}

// Names parameterised tests after the access.
inline std::string PortAccessName(const testing::TestParamInfo<PortAccess>& info) {
    return info.param == PortAccess::Direct ? "Direct" : "Driver";
}
