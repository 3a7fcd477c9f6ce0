#pragma once
// Shared by the verify, programming and option-bit tests: a Programmer on the simulated
// station in either mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/programmer.h"
#include "station/simulated_station.h"
#include "port_access.h"
#include "random_image.h"
#include "scripted_driver.h"
#include "status_recorder.h"

// A Programmer on a simulated programmer, in the mode of the test's parameter.
class SimulatedStationTest : public testing::TestWithParam<PortAccess> {
protected:
    sim::SimulatedStation station;
    Programmer programmer{PlatformVersionOf(GetParam()), &station.programmer};

    bool Direct() const { return GetParam() == PortAccess::Direct; }

    // Puts a blank part of the named type in the socket and identifies it as the Identify
    // button does: it becomes the current type with an erased buffer of its size.
    sim::SimulatedProm& InsertAndIdentify(const char* name) {
        const PromDevice* type = programmer.FindByName(name);
        EXPECT_NE(type, nullptr) << name;
        station.programmer.InsertBlankPart(*type);
        EXPECT_TRUE(programmer.Identify(true)) << name;
        EXPECT_EQ(programmer.currentDevice, type) << name;
        return *station.programmer.Part();
    }

    void LoadBuffer(const std::vector<uint8_t>& image) {
        ASSERT_LE(image.size(), programmer.bufferLength);
        std::copy(image.begin(), image.end(), programmer.buffer.get());
    }

    const std::vector<uint8_t>& PartContents() const { return station.programmer.Part()->contents; }
};


