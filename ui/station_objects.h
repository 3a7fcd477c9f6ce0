#pragma once
#include <cstdint>
#include <string>

#include "buffer/record_file.h"
#include "engine/programmer.h"
#include "ui/prom_app.h"

namespace platform {
class RegisterPort;
class TimingPriority;
}

// The station's long-lived objects, built in this order and destroyed in the reverse order:
// the Programmer first (opening the port driver, which may warn the operator) and so last out
// (closing the driver). The displayed-device record is the engine's own static object.
struct StationObjects {
    // `portBase`: the port the Programmer switches the socket off on as it is built.
    StationObjects(uint32_t platformVersion, platform::RegisterPort* directPort, uint16_t portBase,
                   OperatorServices& operatorServices, platform::TimingPriority* timingPriority = nullptr);

    Programmer programmer;
    PromApp app;
    RecordFile recordFile;
    std::string defaultFilePattern = "*.mcs";
};
