// Where the simulated station's two windows stand at start: side by side and centred when the
// screen is wide enough, else the simulator's window below or shrunk, never narrower than it is
// usable at (it runs past the screen's free edge instead) and never over the station's; and
// where the operator left them, when that still fits the screen.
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
#include "sim/socket_control.h"
#include "station/simulated_station.h"
#include "ui/main_dialog.h"
#include "ui/simulated/simulated_programmer_window.h"
#include "ui/window_placement.h"

namespace {

// The two windows' frames as the station has them before they first show.
const QSize kStation(684, 448);
constexpr int kScrollBar = 14;
constexpr int kLeastWidth = 470;
const SimulatorFrame kSimulator{QSize(574, 548), kLeastWidth, kScrollBar};

enum class Arrangement { SideBySide, Below, BelowCutInHeight, BesideCutInWidth, BesidePastTheEdge, BelowPastTheEdge };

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
    const QRect simulator = PlaceSimulatorBeside(available, station, kSimulator);
    EXPECT_EQ(station.size(), kStation);
    EXPECT_TRUE(available.contains(station));
    const Arrangement expected = GetParam().expected;
    const bool pastTheEdge = expected == Arrangement::BesidePastTheEdge || expected == Arrangement::BelowPastTheEdge;
    EXPECT_EQ(available.contains(simulator), !pastTheEdge);
    EXPECT_FALSE(station.adjusted(-kGapBetweenWindows, -kGapBetweenWindows, kGapBetweenWindows, kGapBetweenWindows)
                     .intersects(simulator));
    EXPECT_GE(simulator.width(), kLeastWidth) << "usable without scrolling sideways";

    const QRect pair = station.united(simulator);
    switch (expected) {
    case Arrangement::SideBySide:
        EXPECT_EQ(simulator, QRect(station.topRight() + QPoint(1 + kGapBetweenWindows, 0), kSimulator.preferred));
        EXPECT_LE(std::abs((pair.left() - available.left()) - (available.right() - pair.right())), 1);
        EXPECT_LE(std::abs((pair.top() - available.top()) - (available.bottom() - pair.bottom())), 1);
        break;
    case Arrangement::Below:
        EXPECT_EQ(simulator, QRect(station.bottomLeft() + QPoint(0, 1 + kGapBetweenWindows), kSimulator.preferred));
        EXPECT_LE(std::abs((pair.top() - available.top()) - (available.bottom() - pair.bottom())), 1);
        break;
    case Arrangement::BelowCutInHeight:
        EXPECT_EQ(simulator.top(), station.bottom() + 1 + kGapBetweenWindows);
        EXPECT_EQ(simulator.bottom(), available.bottom());
        EXPECT_EQ(simulator.width(), kSimulator.preferred.width() + kScrollBar) << "room for the scroll bar";
        break;
    case Arrangement::BesideCutInWidth:
        EXPECT_EQ(simulator.left(), station.right() + 1 + kGapBetweenWindows);
        EXPECT_EQ(simulator.right(), available.right());
        EXPECT_EQ(simulator.height(), available.height());
        break;
    case Arrangement::BesidePastTheEdge:
        EXPECT_EQ(simulator.left(), station.right() + 1 + kGapBetweenWindows);
        EXPECT_EQ(simulator.width(), kLeastWidth);
        EXPECT_EQ(QRect(simulator.topLeft(), QSize(1, simulator.height())) & available,
                  QRect(simulator.topLeft(), QSize(1, simulator.height())))
            << "its whole left edge on the screen";
        EXPECT_EQ(station.left(), available.left()) << "the room beside as wide as it gets";
        break;
    case Arrangement::BelowPastTheEdge:
        EXPECT_EQ(simulator.top(), station.bottom() + 1 + kGapBetweenWindows);
        EXPECT_GT(simulator.bottom(), available.bottom());
        EXPECT_GE(simulator.width(), kSimulator.preferred.width()) << "its settings whole across";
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
                      // No useful height below the station; beside it, room enough to shrink to.
                      Screen{"WideAndLow1200x500", QRect(0, 0, 1200, 500), Arrangement::BesideCutInWidth},
                      // 1600 x 1000 at twice the scale: too little room on any side.
                      Screen{"Scaled800x500", QRect(0, 0, 800, 500), Arrangement::BesidePastTheEdge},
                      Screen{"Low760x560", QRect(0, 0, 760, 560), Arrangement::BelowPastTheEdge}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

// A station's window that the operator moved: the simulator's comes back where there is room.
TEST(SimulatorBesideAMovedStation, TakesTheSideWithRoom) {
    const auto beside = [](const QRect& screen, QPoint station) {
        return PlaceSimulatorBeside(screen, QRect(station, kStation), kSimulator);
    };
    const QSize size = kSimulator.preferred;
    const QRect wide(0, 0, 1920, 1080);
    EXPECT_EQ(beside(wide, {1200, 100}), QRect(QPoint(1200 - kGapBetweenWindows - size.width(), 100), size))
        << "to the left of a station on the right";
    EXPECT_EQ(beside(wide, {100, 900}),
              QRect(QPoint(100 + kStation.width() + kGapBetweenWindows, 1080 - size.height()), size))
        << "to the right, kept on the screen";
    const QRect narrow(0, 0, 1024, 1200);
    EXPECT_EQ(beside(narrow, {170, 1200 - kStation.height()}),
              QRect(QPoint(170, 1200 - kStation.height() - kGapBetweenWindows - size.height()), size))
        << "above a station at the bottom of a narrow screen";
    const QRect scaled(0, 0, 800, 500);
    EXPECT_EQ(beside(scaled, {800 - kStation.width(), 0}),
              QRect(QPoint(800 - kStation.width() - kGapBetweenWindows - kLeastWidth, 0), QSize(kLeastWidth, 500)))
        << "to the left of a station on the right of a small screen, past its left edge";
    EXPECT_EQ(beside(scaled, {0, 500 - kStation.height()}),
              QRect(QPoint(kStation.width() + kGapBetweenWindows, 0), QSize(kLeastWidth, 500)))
        << "never past the top edge, which would hide its title bar";
}

// The real windows, on whatever screen the offscreen platform has (the test command runs these
// once more on 1024 x 768, 1600 x 1000 and 1600 x 1000 at twice the scale).
class StationWindowsOnScreen : public ::testing::Test {
protected:
    void TearDown() override { Close(); }

    void Open() {
        simulator = std::make_unique<SimulatedProgrammerWindow>(control, dir / "simulator.ini");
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
    sim::LocalSocketControl control{simulated.programmer};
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
    EXPECT_FALSE(stationFrame.intersects(simulatorFrame));
    // Where the simulator's window does not fit, it runs past the screen's edge away from the
    // station's window, its title bar on the screen.
    EXPECT_GE(simulatorFrame.top(), Available().top());
    if (!Available().contains(simulatorFrame)) {
        const QRect shown = Available() & simulatorFrame;
        EXPECT_TRUE(simulatorFrame.left() > stationFrame.right() ? shown.left() == simulatorFrame.left()
                    : simulatorFrame.right() < stationFrame.left() ? shown.right() == simulatorFrame.right()
                                                                   : shown.top() == simulatorFrame.top())
            << "cut on its side away from the station's window";
    }

    auto* settings = simulator->findChild<QScrollArea*>("settingsArea");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->horizontalScrollBar()->maximum(), 0) << "every setting whole across, however small the screen";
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
        EXPECT_GT(settings->verticalScrollBar()->maximum(), 0);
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
