#include "ui/simulated/simulator_settings.h"

#include <cstdio>

#include "platform/platform_value.h"
#include "platform/profile_file.h"
#include "platform/profile_path.h"

namespace {
const char* const kSection = "Simulator";
const char* const kDirectPortAccessKey = "Direct Port Access";
// Stored one higher than the catalogue index, so that 0 is the empty socket.
const char* const kPartTypeKey = "Part Type";
const char* const kPortAddressKey = "Port Address";
// "x,y" of the station's window, "x,y,width,height" of the simulator's.
const char* const kStationWindowKey = "Station Window";
const char* const kSimulatorWindowKey = "Simulator Window";

std::optional<SimulatorSettings::WindowPlaces> ReadWindowPlaces(const std::string& path) {
    const std::string station = platform::GetPrivateProfileString(kSection, kStationWindowKey, "", path);
    const std::string simulator = platform::GetPrivateProfileString(kSection, kSimulatorWindowKey, "", path);
    SimulatorSettings::WindowPlaces places;
    char end = 0;
    if (std::sscanf(station.c_str(), "%d,%d%c", &places.stationX, &places.stationY, &end) != 2 ||
        std::sscanf(simulator.c_str(), "%d,%d,%d,%d%c", &places.simulatorX, &places.simulatorY, &places.simulatorWidth,
                    &places.simulatorHeight, &end) != 4 ||
        places.simulatorWidth <= 0 || places.simulatorHeight <= 0) {
        return std::nullopt;
    }
    return places;
}

}  // namespace

uint32_t SimulatorSettings::PlatformVersion() const {
    return directPortAccess ? platform::kDirectPortFamilyVersion : platform::kDriverFamilyVersion;
}

SimulatorSettings SimulatorSettings::Load(const std::string& path) {
    SimulatorSettings settings;
    settings.directPortAccess = platform::GetPrivateProfileInt(kSection, kDirectPortAccessKey, 0, path) != 0;
    settings.partTypeIndex = static_cast<int>(platform::GetPrivateProfileInt(kSection, kPartTypeKey, 1, path)) - 1;
    const uint32_t base = platform::GetPrivateProfileInt(kSection, kPortAddressKey, 0x378, path);
    if (base == 0x378 || base == 0x278 || base == 0x3BC || base == kSimulatedCardPortBase) {
        settings.portBase = static_cast<uint16_t>(base);
    }
    settings.windowPlaces = ReadWindowPlaces(path);
    return settings;
}

bool SimulatorSettings::Save(const std::string& path) const {
    const bool saved =
        platform::WritePrivateProfileString(kSection, kDirectPortAccessKey, directPortAccess ? "1" : "0", path) &&
        platform::WritePrivateProfileString(kSection, kPartTypeKey, std::to_string(partTypeIndex + 1), path) &&
        platform::WritePrivateProfileString(kSection, kPortAddressKey, std::to_string(portBase), path);
    if (!saved || !windowPlaces) {
        return saved;
    }
    const WindowPlaces& places = *windowPlaces;
    return platform::WritePrivateProfileString(
               kSection, kStationWindowKey, std::to_string(places.stationX) + "," + std::to_string(places.stationY), path) &&
           platform::WritePrivateProfileString(kSection, kSimulatorWindowKey,
                                               std::to_string(places.simulatorX) + "," + std::to_string(places.simulatorY) +
                                                   "," + std::to_string(places.simulatorWidth) + "," +
                                                   std::to_string(places.simulatorHeight),
                                               path);
}

std::string SimulatorSettingsPath() {
    return platform::ProfileFilePath(platform::ExecutableName() + "-simulator");
}
