// The station on a simulated programmer at 0x378, with a second window that chooses what sits
// in the socket, injects programmer faults and picks the platform family for the next start.
#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

#include "station/simulator.h"
#include "ui/cascade_window.h"
#include "ui/dialog_owner.h"
#include "ui/qt_operator.h"
#include "ui/quit_on_signal.h"
#include "ui/station_application.h"
#include "ui/simulated/screenshot_tour.h"
#include "ui/simulated/simulated_programmer_window.h"
#include "ui/simulated/simulator_settings.h"
#include "ui/station_objects.h"

namespace {

int RunStation(int& argc, char** argv) {
    StationApplication application(argc, argv);
    // The desktop entry the windows belong to: their name and icon in the task bar.
    QGuiApplication::setDesktopFileName("promstation-sim");
    AnswerHelpAndVersion(application, "The PROM programming station, on a simulated programmer with a window of its own.");
    // Boxes of the start wait for the main window, to come up over it.
    HoldUntilOwnerShows();
    QtOperator operatorServices(true, StationSettingsPath());
    InstallDriverWarningBox(operatorServices);

    // The simulator comes first: its clock and port driver must be in place when the
    // Programmer opens the driver. The port access is the one the simulator's settings keep, the
    // port driver's base the one the window shows.
    const uint16_t portBase = SavedPortBase(StationSettingsPath());
    std::string problem;
    const std::unique_ptr<sim::Simulator> simulator =
        sim::Simulator::Start(portBase, SimulatorSettings::Load(SimulatorSettingsPath()).directPortAccess, problem);
    if (!simulator) {
        QMessageBox::critical(nullptr, "Simulated programmer", QString::fromStdString(problem));
        return 1;
    }
    const driver::StationPort& port = simulator->Port();
    SimulatedProgrammerWindow simulatorWindow(simulator->Control(), SimulatorSettingsPath());
    StationObjects station(port.PlatformVersion(), port.DirectPort(), portBase, operatorServices, port.Priority());
    // The two windows stand side by side; closed, the simulator's comes back from the window menu.
    station.app.placeWindow = [&simulatorWindow](QWidget& window) { simulatorWindow.StandBeside(window); };
    driver::ParallelPort card;
    card.base = kSimulatedCardPortBase;
    station.app.otherPorts = {card};
    station.app.AddWindowMenuEntry("&Simulated programmer...", [&simulatorWindow] { simulatorWindow.ShowBesideStation(); });
    OfferCascadeWindow(station, operatorServices);
    // Only scripts/screenshots.sh sets this: it drives the window through its review screenshots.
    if (const char* folder = std::getenv("PROMSTATION_SIM_SCREENSHOTS")) {
        StartScreenshotTour(folder);
    }
    QuitOnSignal quitOnSignal(station.programmer);
    station.app.InitInstance();
    return quitOnSignal.ExitStatus();
}

}  // namespace

int main(int argc, char** argv) {
    return RunStationProgram(argc, argv, RunStation);
}
