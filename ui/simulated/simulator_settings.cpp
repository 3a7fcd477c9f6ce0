#include "ui/simulated/simulator_settings.h"

#include <charconv>
#include <initializer_list>
#include <system_error>
#include <vector>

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

// "1,2,3" of the numbers.
std::string Joined(std::initializer_list<int> numbers) {
    std::string text;
    for (int number : numbers) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(number);
    }
    return text;
}

// The numbers of "1,2,3"; none when the text is anything else.
std::vector<int> Numbers(const std::string& text) {
    std::vector<int> numbers;
    const char* next = text.data();
    const char* const end = next + text.size();
    for (;;) {
        int number = 0;
        const auto [after, problem] = std::from_chars(next, end, number);
        if (problem != std::errc()) {
            return {};
        }
        numbers.push_back(number);
        if (after == end) {
            return numbers;
        }
        if (*after != ',') {
            return {};
        }
        next = after + 1;
    }
}

std::optional<SimulatorSettings::WindowPlaces> ReadWindowPlaces(const std::string& path) {
    const std::vector<int> station = Numbers(platform::GetPrivateProfileString(kSection, kStationWindowKey, "", path));
    const std::vector<int> simulator =
        Numbers(platform::GetPrivateProfileString(kSection, kSimulatorWindowKey, "", path));
    if (station.size() != 2 || simulator.size() != 4 || simulator[2] <= 0 || simulator[3] <= 0) {
        return std::nullopt;
    }
    return SimulatorSettings::WindowPlaces{station[0], station[1], simulator[0], simulator[1], simulator[2], simulator[3]};
}

}  // namespace

uint32_t SimulatorSettings::PlatformVersion() const {
    return platform::PlatformVersionFor(directPortAccess);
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
    return platform::WritePrivateProfileString(kSection, kStationWindowKey,
                                               Joined({places.stationX, places.stationY}), path) &&
           platform::WritePrivateProfileString(
               kSection, kSimulatorWindowKey,
               Joined({places.simulatorX, places.simulatorY, places.simulatorWidth, places.simulatorHeight}), path);
}

std::string SimulatorSettingsPath() {
    return platform::ProfileFilePath(platform::ExecutableName() + "-simulator");
}
