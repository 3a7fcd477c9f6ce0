// The station on real hardware: every port access goes through the port driver, which drives
// the parallel port through Linux ppdev; or, when the settings file asks for it and the process
// may, directly on the port's registers.
#include <QApplication>
#include <memory>

#include "driver/parallel_ports.h"
#include "driver/station_port.h"
#include "platform/profile_file.h"
#include "platform/profile_path.h"
#include "ui/dialog_owner.h"
#include "ui/qt_operator.h"
#include "ui/quit_on_signal.h"
#include "ui/station_objects.h"

namespace {

// The port driver over ppdev, remembering the port it was last told across runs, as an installed
// system driver does; or raw access where "Raw Port Access=1" in the [Settings] of the station's
// settings file asks for it and the process may.
std::unique_ptr<driver::StationPort> OpenPort(const std::string& settingsPath, OperatorServices& operatorServices) {
    driver::PortChoice choice;
    choice.base =
        static_cast<uint16_t>(platform::GetPrivateProfileInt("Settings", "Port Address", 888, settingsPath));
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
    choice.driverBaseStore = platform::ProfileFilePath("promstation-port-driver");
    return driver::OpenStationPort(choice, error);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The desktop entry the windows belong to: their name and icon in the task bar.
    QGuiApplication::setDesktopFileName("promstation");
    AnswerHelpAndVersion(application, "The PROM programming station, on a programmer at the parallel port.");
    // Boxes of the start wait for the main window, to come up over it.
    HoldUntilOwnerShows();
    QtOperator operatorServices(true, StationSettingsPath());
    InstallDriverWarningBox(operatorServices);
    const std::unique_ptr<driver::StationPort> port = OpenPort(StationSettingsPath(), operatorServices);
    StationObjects station(port->PlatformVersion(), port->DirectPort(), operatorServices, port->Priority());
    station.app.otherPortBases = driver::OtherPortBases();
    QuitOnSignal quitOnSignal(station.programmer);
    station.app.InitInstance();
    return quitOnSignal.ExitStatus();
}
