// Where the simulated station's two windows stand at start: side by side and centred when the
// screen is wide enough, else the simulator's window below or shrunk, never over the station's;
// and where the operator left them, when that still fits the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "buffer/record_file.h"
#include "buffer/record_test_support.h"
#include "engine/programmer.h"
#include "platform/platform_value.h"
#include "scripted_operator.h"
#include "station/simulated_station.h"
#include "ui/main_dialog.h"
#include "ui/simulated/simulated_programmer_window.h"
#include "ui/window_placement.h"

namespace {

// The two windows' frames as the station has them before they first show.
const QSize kStation(684, 448);
const QSize kSimulator(574, 548);
constexpr int kScrollBar = 14;

enum class Arrangement { SideBySide, Below, BelowCutInHeight, BesideCutInWidth };

struct Screen {
    const char* name;
    QRect available;
    Arrangement expected;
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

class PairOnScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(PairOnScreen, NeitherCoversTheOtherAndBothFit) {
    const QRect available = GetParam().available;
    const QRect station = PlaceStationOfPair(available, kStation, kSimulator);
    const QRect simulator = PlaceSimulatorBeside(available, station, kSimulator, kScrollBar);
    EXPECT_EQ(station.size(), kStation);
    EXPECT_TRUE(available.contains(station));
    EXPECT_TRUE(available.contains(simulator));
    EXPECT_FALSE(station.adjusted(-kGapBetweenWindows, -kGapBetweenWindows, kGapBetweenWindows, kGapBetweenWindows)
                     .intersects(simulator));

    const QRect pair = station.united(simulator);
    switch (GetParam().expected) {
    case Arrangement::SideBySide:
        EXPECT_EQ(simulator, QRect(station.topRight() + QPoint(1 + kGapBetweenWindows, 0), kSimulator));
        EXPECT_LE(std::abs((pair.left() - available.left()) - (available.right() - pair.right())), 1);
        EXPECT_LE(std::abs((pair.top() - available.top()) - (available.bottom() - pair.bottom())), 1);
        break;
    case Arrangement::Below:
        EXPECT_EQ(simulator, QRect(station.bottomLeft() + QPoint(0, 1 + kGapBetweenWindows), kSimulator));
        EXPECT_LE(std::abs((pair.top() - available.top()) - (available.bottom() - pair.bottom())), 1);
        break;
    case Arrangement::BelowCutInHeight:
        EXPECT_EQ(simulator.top(), station.bottom() + 1 + kGapBetweenWindows);
        EXPECT_EQ(simulator.bottom(), available.bottom());
        EXPECT_EQ(simulator.width(), kSimulator.width() + kScrollBar) << "room for the scroll bar";
        break;
    case Arrangement::BesideCutInWidth:
        EXPECT_EQ(simulator.left(), station.right() + 1 + kGapBetweenWindows);
        EXPECT_EQ(simulator.right(), available.right());
        EXPECT_EQ(simulator.height(), available.height());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PairOnScreen,
    ::testing::Values(Screen{"Wide1600x1000", QRect(0, 0, 1600, 1000), Arrangement::SideBySide},
                      Screen{"Wide1920x1080UnderAPanel", QRect(0, 27, 1920, 1053), Arrangement::SideBySide},
                      Screen{"RightOfAnotherScreen", QRect(1920, 0, 1280, 1024), Arrangement::SideBySide},
                      Screen{"TallAndNarrow", QRect(0, 0, 1080, 1200), Arrangement::Below},
                      Screen{"Small1024x768", QRect(0, 0, 1024, 768), Arrangement::BelowCutInHeight},
                      Screen{"Laptop1366x768", QRect(0, 0, 1366, 768), Arrangement::SideBySide},
                      // 1600 x 1000 at twice the scale: no useful height below the station.
                      Screen{"Scaled800x500", QRect(0, 0, 800, 500), Arrangement::BesideCutInWidth}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

// A station's window that the operator moved: the simulator's comes back where there is room.
TEST(SimulatorBesideAMovedStation, TakesTheSideWithRoom) {
    const auto beside = [](const QRect& screen, QPoint station) {
        return PlaceSimulatorBeside(screen, QRect(station, kStation), kSimulator, kScrollBar);
    };
    const QRect wide(0, 0, 1920, 1080);
    EXPECT_EQ(beside(wide, {1200, 100}), QRect(QPoint(1200 - kGapBetweenWindows - kSimulator.width(), 100), kSimulator))
        << "to the left of a station on the right";
    EXPECT_EQ(beside(wide, {100, 900}),
              QRect(QPoint(100 + kStation.width() + kGapBetweenWindows, 1080 - kSimulator.height()), kSimulator))
        << "to the right, kept on the screen";
    const QRect narrow(0, 0, 1024, 1200);
    EXPECT_EQ(beside(narrow, {170, 1200 - kStation.height()}),
              QRect(QPoint(170, 1200 - kStation.height() - kGapBetweenWindows - kSimulator.height()), kSimulator))
        << "above a station at the bottom of a narrow screen";
}

// The real windows, on whatever screen the offscreen platform has (the test command runs these
// once more on 1024 x 768, 1600 x 1000 and 1600 x 1000 at twice the scale).
class StationWindowsOnScreen : public ::testing::Test {
protected:
    void TearDown() override { Close(); }

    void Open() {
        simulator = std::make_unique<SimulatedProgrammerWindow>(simulated.programmer, dir / "simulator.ini");
        station = std::make_unique<MainDialog>(programmer, recordFile, pattern, operatorScript);
        simulator->StandBeside(*station);
        station->show();
        QCoreApplication::processEvents();
    }
    // As at the end of a run: the station's window closes first.
    void Close() {
        if (station) {
            station->hide();
        }
        simulator.reset();
        station.reset();
    }
    QRect Available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    void SetSetting(const std::string& key, const std::string& value) {
        std::ifstream in(dir / "simulator.ini");
        std::string text;
        for (std::string line; std::getline(in, line);) {
            text += (line.rfind(key + "=", 0) == 0 ? key + "=" + value : line) + "\n";
        }
        std::ofstream(dir / "simulator.ini") << text;
    }

    record_test::ScratchDir dir;
    sim::SimulatedStation simulated;
    Programmer programmer{platform::kDriverFamilyVersion, &simulated.programmer};
    RecordFile recordFile;
    std::string pattern = "*.mcs";
    ScriptedOperator operatorScript;
    std::unique_ptr<SimulatedProgrammerWindow> simulator;
    std::unique_ptr<MainDialog> station;
};

TEST_F(StationWindowsOnScreen, StandApartOnTheScreenSideBySideWhereTheyFit) {
    Open();
    const QRect stationFrame = station->frameGeometry();
    const QRect simulatorFrame = simulator->frameGeometry();
    EXPECT_TRUE(Available().contains(stationFrame));
    EXPECT_TRUE(Available().contains(simulatorFrame)) << simulatorFrame.height() << " high";
    EXPECT_FALSE(stationFrame.intersects(simulatorFrame));

    auto* settings = simulator->findChild<QScrollArea*>("settingsArea");
    ASSERT_NE(settings, nullptr);
    const QSize whole = settings->widget()->sizeHint();
    if (Available().width() >= stationFrame.width() + kGapBetweenWindows + simulatorFrame.width() &&
        Available().height() >= whole.height() + 40) {
        EXPECT_GT(simulatorFrame.left(), stationFrame.right());
        EXPECT_EQ(settings->viewport()->size(), whole) << "every setting in sight";
        const int leftMargin = stationFrame.left() - Available().left();
        const int rightMargin = Available().right() - simulatorFrame.right();
        EXPECT_LE(std::abs(leftMargin - rightMargin), 16) << "the pair centred";
    } else {
        // The settings scroll to what is cut off.
        EXPECT_TRUE(settings->verticalScrollBar()->maximum() > 0 || settings->horizontalScrollBar()->maximum() > 0);
    }
}

TEST_F(StationWindowsOnScreen, PlacesTheOperatorGaveAreKeptWhileTheyFit) {
    Open();
    const QPoint stationCorner = Available().topLeft() + QPoint(20, 10);
    const QRect simulatorPlace(stationCorner + QPoint(30, 40), QSize(300, 200));
    station->move(stationCorner);
    simulator->move(simulatorPlace.topLeft());
    simulator->resize(simulatorPlace.size());
    Close();

    Open();
    EXPECT_EQ(station->pos(), stationCorner);
    EXPECT_EQ(QRect(simulator->pos(), simulator->size()), simulatorPlace);
    Close();

    // A screen smaller than at the last run: a window that no longer fits is placed afresh.
    SetSetting("Station Window", "9999,10");
    Open();
    EXPECT_TRUE(Available().contains(station->frameGeometry()));
    EXPECT_EQ(QRect(simulator->pos(), simulator->size()), simulatorPlace) << "it still fits";
}

}  // namespace
