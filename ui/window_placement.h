#pragma once
#include <QRect>
#include <QSize>

// Where the simulated station's two windows stand at start. Every rectangle is a window's frame
// (title bar and borders included) on the desktop; `available` is the screen's area that windows
// may take.

constexpr int kGapBetweenWindows = 12;

// The station's window of the pair: the simulator's window to its right when the screen is wide
// enough, else below it, shrunk to the room that is left where it would not show whole (cut in
// height rather than in width); the pair centred on the screen.
QRect PlaceStationOfPair(const QRect& available, const QSize& station, const QSize& simulator);

// The simulator's window beside the station's: to its right, left, below or above it, where it
// shows whole, else cut in height only, else where most of it shows; shrunk to the room there,
// never over the station's window. A window cut in one direction gets room for the scroll bar of
// that direction where there is some.
QRect PlaceSimulatorBeside(const QRect& available, const QRect& station, const QSize& simulator, int scrollBarExtent);
