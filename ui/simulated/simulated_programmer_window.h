#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "catalog/device_catalog.h"
#include "ui/simulated/simulator_settings.h"
#include "ui/window_placement.h"

namespace sim {
class SocketControl;
struct SimulatedProm;
}  // namespace sim

namespace Ui {
class SimulatedProgrammerWindow;
}

// The simulated station's second window: what sits in the socket (any catalogue type, blank,
// programmed from an image file or a virtual chip file, option bits pre-programmed, or
// nothing), the programmer faults to inject, and the port access of the next start.
class SimulatedProgrammerWindow : public QWidget {
    Q_OBJECT

public:
    // Puts the remembered part type, blank, into the socket.
    SimulatedProgrammerWindow(sim::SocketControl& programmer, std::string settingsPath,
                              QWidget* parent = nullptr);
    ~SimulatedProgrammerWindow() override;

    // The platform value chosen at an earlier run; a change here takes effect at the next start.
    uint32_t PlatformVersionForThisRun() const;

    // Shows the socket as it is now (the station may have programmed the part meanwhile).
    void ShowSocketState();

    // At start, before the station's window shows: stands the two windows where the operator
    // left them, each where it still fits a screen, else side by side (see window_placement.h),
    // and shows this one. Their places are remembered when the station's window closes.
    void StandBeside(QWidget& stationWindow);

    // Brings the window back after a close, beside the station's window.
    void ShowBesideStation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's frame with all its settings in sight, the narrowest it is usable at, and
    // what its scroll bars take.
    SimulatorFrame FrameSizes() const;
    // Where the window goes beside the station's window standing at `stationPlace` (its frame).
    QRect PlaceBeside(const QRect& stationPlace) const;
    void SetFrameGeometry(const QRect& frame);
    void RememberPlaces();
    void OnPartTypeChosen();
    void OnInsertPart();
    void OnEmptySocket();
    void OnSaveChipFile();
    void OnBrowseImage();
    void OnBrowseChip();
    void OnFaultChosen();
    void OnFamilyChosen();
    void OnPortChosen(int index);
    // The part the controls describe; false with the reason when it cannot be made.
    bool BuildPart(sim::SimulatedProm& part, std::string& problem) const;
    // Reads an image file for a part of `type` into `contents`; false with the reason when the
    // file cannot be taken as it is.
    bool ReadImage(const std::string& path, const PromDevice& type, std::vector<uint8_t>& contents,
                   std::string& problem) const;
    void Complain(const std::string& problem);

    sim::SocketControl& programmer;
    std::string settingsPath;
    SimulatorSettings settings;
    uint32_t platformVersionForThisRun;
    DeviceCatalog catalogue;
    std::unique_ptr<Ui::SimulatedProgrammerWindow> ui;
    QPointer<QWidget> station;
};
