#include "ui/window_placement.h"

#include <algorithm>
#include <utility>

namespace {

enum class Side { Right, Left, Below, Above };

struct Room {
    Side side;
    QRect area;
};

// A window cut in height scrolls as a page does; one cut in width, or to a sliver, is hard to use.
constexpr int kLeastUsefulHeight = 150;

// How much of a window of `size` shows in `room`: its area there.
int ShownArea(const QSize& size, const QSize& room) {
    const QSize shown = size.boundedTo(room).expandedTo(QSize(0, 0));
    return shown.width() * shown.height();
}

// Of two rooms, the better one for a window of `size` is the greater of these: rooms that take its
// whole width and a useful height come first, then the one where more of it shows.
std::pair<bool, int> Preference(const QSize& size, const QSize& room) {
    const bool wholeWidth =
        room.width() >= size.width() && room.height() >= std::min(size.height(), kLeastUsefulHeight);
    return {wholeWidth, ShownArea(size, room)};
}

int Clamp(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

}  // namespace

QRect PlaceStationOfPair(const QRect& available, const QSize& station, const QSize& simulator) {
    const QSize besideRoom(available.width() - station.width() - kGapBetweenWindows, available.height());
    const QSize belowRoom(available.width(), available.height() - station.height() - kGapBetweenWindows);
    QSize pair;
    if (Preference(simulator, besideRoom) >= Preference(simulator, belowRoom)) {
        const QSize beside = simulator.boundedTo(besideRoom).expandedTo(QSize(0, 0));
        pair = QSize(station.width() + kGapBetweenWindows + beside.width(),
                     std::max(station.height(), beside.height()));
    } else {
        const QSize below = simulator.boundedTo(belowRoom);
        pair = QSize(std::max(station.width(), below.width()), station.height() + kGapBetweenWindows + below.height());
    }
    const int left = available.left() + std::max(0, (available.width() - pair.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - pair.height()) / 2);
    return QRect(QPoint(left, top), station);
}

QRect PlaceSimulatorBeside(const QRect& available, const QRect& station, const QSize& simulator, int scrollBarExtent) {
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
        if (Preference(simulator, room.area.size()) > Preference(simulator, best->area.size())) {
            best = &room;
        }
    }
    const QRect& room = best->area;
    if (ShownArea(simulator, room.size()) == 0) {
        // No room beside a window as large as the screen: the bottom right corner.
        const QSize size = simulator.boundedTo(available.size());
        return QRect(available.bottomRight() - QPoint(size.width() - 1, size.height() - 1), size);
    }
    QSize size = simulator.boundedTo(room.size());
    if (size.height() < simulator.height()) {
        size.setWidth(std::min(size.width() + scrollBarExtent, room.width()));
    }
    if (size.width() < simulator.width()) {
        size.setHeight(std::min(size.height() + scrollBarExtent, room.height()));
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
