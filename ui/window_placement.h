#pragma once
#include <QRect>
#include <QSize>

// Where the simulated station's two windows stand at start. Every rectangle is a window's frame
// (title bar and borders included) on the desktop; `available` is the screen's area that windows
// may take.

constexpr int kGapBetweenWindows = 12;

// What the placement needs to know of the simulator's window.
struct SimulatorFrame {
    QSize preferred;       // every setting in sight
    int leastWidth;        // the narrowest it is usable at: its settings whole across, a scroll bar beside them
    int scrollBarExtent;   // what a scroll bar takes
};

// The station's window of the pair: the simulator's window to its right when the screen is wide
// enough, else below it (as PlaceSimulatorBeside chooses); the pair centred on the screen, as far
// as it shows.
QRect PlaceStationOfPair(const QRect& available, const QSize& station, const SimulatorFrame& simulator);

// The simulator's window beside the station's: to its right, left, below or above it, where it
// shows whole, else cut in height only, else where most of it shows. Shrunk to the room there,
// but never narrower than its least usable width, nor (below the station) lower than a useful
// height: where the room is smaller, it runs past the screen's edge on the side away from the
// station (never past the top, which would hide its title bar), and never over the station's
// window. A window cut in one direction gets room for the scroll bar of that direction where
// there is some.
QRect PlaceSimulatorBeside(const QRect& available, const QRect& station, const SimulatorFrame& simulator);
