// The station on real hardware: every port access goes through the port driver, which drives
// the parallel port through Linux ppdev; or, when the settings file asks for it and the process
// may, directly on the port's registers.
#include <QApplication>
#include <memory>

#include "driver/parallel_ports.h"
#include "driver/station_port.h"
#include "platform/profile_file.h"
#include "ui/cascade_window.h"
#include "ui/dialog_owner.h"
#include "ui/qt_operator.h"
#include "ui/quit_on_signal.h"
#include "ui/station_application.h"
#include "ui/station_objects.h"

namespace {

// The port driver over ppdev, or raw access where "Raw Port Access=1" in the [Settings] of the
// station's settings file asks for it and the process may; either on the saved port.
std::unique_ptr<driver::StationPort> OpenPort(uint16_t portBase, const std::string& settingsPath,
                                              OperatorServices& operatorServices) {
    driver::PortChoice choice;
    choice.base = portBase;
    choice.usbBridge = SavedUsbBridge(settingsPath);
    std::string error;
    if (platform::GetPrivateProfileInt("Settings", "Raw Port Access", 0, settingsPath) != 0) {
        choice.kind = driver::PortKind::RawHardware;
        if (std::unique_ptr<driver::StationPort> port = driver::OpenStationPort(choice, error)) {
            return port;
        }
        operatorServices.ShowMessage(error + ". The station uses the port driver instead.", "Raw Port Access",
                                     MessageIcon::Warning, MessageButtons::Ok);
    }
    choice.kind = driver::PortKind::Hardware;
    return driver::OpenStationPort(choice, error);
}

int RunStation(int& argc, char** argv) {
    StationApplication application(argc, argv);
    // The desktop entry the windows belong to: their name and icon in the task bar.
    QGuiApplication::setDesktopFileName("promstation");
    AnswerHelpAndVersion(application, "The PROM programming station, on a programmer at the parallel port.");
    // Boxes of the start wait for the main window, to come up over it.
    HoldUntilOwnerShows();
    QtOperator operatorServices(true, StationSettingsPath());
    InstallDriverWarningBox(operatorServices);
    const uint16_t portBase = SavedPortBase(StationSettingsPath());
    const std::unique_ptr<driver::StationPort> port = OpenPort(portBase, StationSettingsPath(), operatorServices);
    StationObjects station(port->PlatformVersion(), port->DirectPort(), portBase, operatorServices, port->Priority());
    // In raw access the registers are the processor's to reach: a USB bridge's port has none.
    station.app.otherPorts = driver::OtherPorts(port->DirectPort() != nullptr);
    station.app.chooseUsbBridge = [&port](unsigned usbBridge) { port->ChooseUsbBridge(usbBridge); };
    OfferCascadeWindow(station, operatorServices);
    QuitOnSignal quitOnSignal(station.programmer);
    station.app.InitInstance();
    return quitOnSignal.ExitStatus();
}

}  // namespace

int main(int argc, char** argv) {
    return RunStationProgram(argc, argv, RunStation);
}
