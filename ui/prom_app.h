#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "driver/parallel_ports.h"

class Programmer;
class RecordFile;
class OperatorServices;

class QCoreApplication;
class QWidget;

// Answers --help and --version on the command line and ends the process there, as it does for
// an option it does not know.
void AnswerHelpAndVersion(QCoreApplication& application, const char* description);

// The station's settings file: named after the program, in the user's configuration folder.
std::string StationSettingsPath();

// The port base the settings file keeps ("Port Address" under [Settings], 888 where none can be
// read; only its low 16 bits fit a port base): the one the window shows and the one driven.
uint16_t SavedPortBase(const std::string& settingsPath);
// Which USB bridge the bridges' base names ("USB Bridge", kept once another than the first was
// chosen; the first where none is).
unsigned SavedUsbBridge(const std::string& settingsPath);

// The application object: its start-up runs the whole station. It reads the port setting,
// runs the main window modally for the run and writes the port setting back when it closes.
// Qt's own application object must exist before it (and before the Programmer, whose driver
// open may already need a message box).
class PromApp {
public:
    PromApp(Programmer& programmer, RecordFile& recordFile, std::string& defaultFilePattern,
            OperatorServices& operatorServices);

    // Runs the station to its end. Returns false: there is nothing left to run afterwards.
    bool InitInstance();

    // An entry the main window's window menu is to offer above About.
    void AddWindowMenuEntry(std::string text, std::function<void()> action);

    // The settings file: named after the program, in the user's configuration folder.
    std::string SettingsPath() const;

    // Parallel ports the machine has beyond the three classic ones, for the port selector, and
    // what tells the port driver which USB bridge the operator chose.
    std::vector<driver::ParallelPort> otherPorts;
    std::function<void(unsigned usbBridge)> chooseUsbBridge;

    // Places the main window before it shows (the simulated station stands its own window beside
    // it); without it the window comes up centred on the screen.
    std::function<void(QWidget& window)> placeWindow;

private:
    Programmer& programmer;
    RecordFile& recordFile;
    std::string& defaultFilePattern;
    OperatorServices& operatorServices;
    std::vector<std::pair<std::string, std::function<void()>>> windowMenuEntries;
};
