#include "engine/part_in_socket.h"

#include "engine/status_line.h"
#include "engine/verdicts.h"

std::string IdentifyPartInSocket(Programmer& programmer) {
    ShowStatusLine();
    SetStatusText("Programmer check...");
    const int32_t presence = programmer.CheckProgrammer();
    HideStatusLine();
    if (std::string failure = PresenceCheckFailure(programmer, presence); !failure.empty()) {
        return failure;
    }
    if (programmer.Identify(true)) {
        return {};
    }
    if (programmer.MustEnd()) {
        return programmer.EndedText();
    }
    if (!programmer.currentDevice) {
        return "No Device found";
    }
    return "not enough memory for the buffer of a " + programmer.currentDevice->name;
}
