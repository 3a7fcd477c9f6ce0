#include "ui/window_placement.h"

#include <algorithm>
#include <tuple>

namespace {

enum class Side { Right, Left, Below, Above };

struct Room {
    Side side;
    QRect area;
};

// A window cut in height scrolls as a page does; one cut in width, or to a sliver, is hard to use.
constexpr int kLeastUsefulHeight = 150;

// What shows of a window of `size` standing in `room`.
QSize Shown(const QSize& size, const QSize& room) {
    return size.boundedTo(room).expandedTo(QSize(0, 0));
}

// The simulator's size in a room on `side` of the station's window: shrunk to the room, with room
// for the scroll bar of a cut direction where the room has some, but not below its least usable
// width beside the station nor a useful height below it: there it runs on past the room's far
// edge, the screen's, instead.
QSize SizeIn(Side side, const QSize& room, const SimulatorFrame& simulator) {
    const QSize& preferred = simulator.preferred;
    const int scrollBar = simulator.scrollBarExtent;
    QSize size = Shown(preferred, room);
    const bool cutInHeight = size.height() < preferred.height();
    if (cutInHeight) {
        size.setWidth(std::min(size.width() + scrollBar, std::max(room.width(), 0)));
    }
    if (size.width() < preferred.width()) {
        size.setHeight(std::min(size.height() + scrollBar, std::max(room.height(), 0)));
    }
    if (side == Side::Right || side == Side::Left) {
        const int widest = preferred.width() + (cutInHeight ? scrollBar : 0);
        size.setWidth(std::max(size.width(), std::min(simulator.leastWidth, widest)));
    } else if (side == Side::Below) {
        size.setHeight(std::max(size.height(), std::min(preferred.height(), kLeastUsefulHeight)));
    }
    return size;
}

int ShownArea(const QSize& size, const QSize& room) {
    const QSize shown = Shown(size, room);
    return shown.width() * shown.height();
}

// Of two rooms, the better one for the simulator is the greater of these: rooms that take it
// whole come first, then those that take its whole width and a useful height, then the one
// where more of it shows.
std::tuple<bool, bool, int> Preference(Side side, const QSize& room, const SimulatorFrame& simulator) {
    const QSize& preferred = simulator.preferred;
    const bool whole = room.width() >= preferred.width() && room.height() >= preferred.height();
    const bool wholeWidth =
        room.width() >= preferred.width() && room.height() >= std::min(preferred.height(), kLeastUsefulHeight);
    return {whole, wholeWidth, ShownArea(SizeIn(side, room, simulator), room)};
}

int Clamp(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

}  // namespace

QRect PlaceStationOfPair(const QRect& available, const QSize& station, const SimulatorFrame& simulator) {
    const QSize besideRoom(available.width() - station.width() - kGapBetweenWindows, available.height());
    const QSize belowRoom(available.width(), available.height() - station.height() - kGapBetweenWindows);
    QSize pair;
    if (Preference(Side::Right, besideRoom, simulator) >= Preference(Side::Below, belowRoom, simulator)) {
        const QSize beside = Shown(SizeIn(Side::Right, besideRoom, simulator), besideRoom);
        pair = QSize(station.width() + kGapBetweenWindows + beside.width(),
                     std::max(station.height(), beside.height()));
    } else {
        const QSize below = Shown(SizeIn(Side::Below, belowRoom, simulator), belowRoom);
        pair = QSize(std::max(station.width(), below.width()), station.height() + kGapBetweenWindows + below.height());
    }
    const int left = available.left() + std::max(0, (available.width() - pair.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - pair.height()) / 2);
    return QRect(QPoint(left, top), station);
}

QRect PlaceSimulatorBeside(const QRect& available, const QRect& station, const SimulatorFrame& simulator) {
    const int gap = kGapBetweenWindows;
    // In the order preferred when as much would show in several.
    const Room rooms[] = {
        {Side::Right, QRect(QPoint(station.right() + 1 + gap, available.top()), available.bottomRight())},
        {Side::Left, QRect(available.topLeft(), QPoint(station.left() - 1 - gap, available.bottom()))},
        {Side::Below, QRect(QPoint(available.left(), station.bottom() + 1 + gap), available.bottomRight())},
        {Side::Above, QRect(available.topLeft(), QPoint(available.right(), station.top() - 1 - gap))},
    };
    const Room* best = &rooms[0];
    for (const Room& room : rooms) {
        if (Preference(room.side, room.area.size(), simulator) > Preference(best->side, best->area.size(), simulator)) {
            best = &room;
        }
    }
    const QRect& room = best->area;
    const QSize size = SizeIn(best->side, room.size(), simulator);
    if (ShownArea(size, room.size()) == 0) {
        // No room beside a window as large as the screen: the bottom right corner.
        const QSize whole = simulator.preferred.boundedTo(available.size());
        return QRect(available.bottomRight() - QPoint(whole.width() - 1, whole.height() - 1), whole);
    }
    // Next to the station's window, lined up with its top (or left) edge where the room allows.
    const int alongX = Clamp(station.left(), room.left(), room.right() + 1 - size.width());
    const int alongY = Clamp(station.top(), room.top(), room.bottom() + 1 - size.height());
    switch (best->side) {
    case Side::Right:
        return QRect(QPoint(room.left(), alongY), size);
    case Side::Left:
        return QRect(QPoint(room.right() + 1 - size.width(), alongY), size);
    case Side::Below:
        return QRect(QPoint(alongX, room.top()), size);
    case Side::Above:
        break;
    }
    return QRect(QPoint(alongX, room.bottom() + 1 - size.height()), size);
}
