#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The simulated machine has a PCI Express parallel card beside the three classic ports.
constexpr uint16_t kSimulatedCardPortBase = 0xD010;

// What the simulated station remembers between runs, in a settings file of its own (the
// station's settings file holds nothing of the simulator).
struct SimulatorSettings {
    bool directPortAccess = false;   // the 9x family: the station drives the registers itself
    int partTypeIndex = 0;           // catalogue index of the part inserted at start; -1: empty socket
    uint16_t portBase = 0x378;       // the port the simulated programmer is plugged into

    // Where the operator left the two windows: the top-left corner of each window's frame, and
    // the size of the simulator's window inside its frame (the station's window has one size).
    struct WindowPlaces {
        int stationX = 0;
        int stationY = 0;
        int simulatorX = 0;
        int simulatorY = 0;
        int simulatorWidth = 0;
        int simulatorHeight = 0;
    };
    std::optional<WindowPlaces> windowPlaces;   // none before the first run ends

    // The platform value the station runs with under these settings.
    uint32_t PlatformVersion() const;

    static SimulatorSettings Load(const std::string& path);
    bool Save(const std::string& path) const;
};

// The simulator's settings file: beside the station's, named after the program + "-simulator".
std::string SimulatorSettingsPath();
