#include "ui/dialog_owner.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <vector>

namespace {

QPointer<QWidget>& Owner() {
    static QPointer<QWidget> owner;
    return owner;
}

bool& Holding() {
    static bool holding = false;
    return holding;
}

std::vector<std::function<void()>>& Waiting() {
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

}  // namespace

void SetDialogOwner(QWidget* window) {
    Owner() = window;
}

QWidget* DialogOwner() {
    return Owner();
}

void HoldUntilOwnerShows() {
    Holding() = true;
}

void ShowWhenOwnerShows(std::function<void()> show) {
    if (Holding()) {
        Waiting().push_back(std::move(show));
        return;
    }
    show();
}

void OwnerShown() {
    if (!Holding()) {
        return;
    }
    // Once the window is on screen, so that the boxes stand over it.
    QTimer::singleShot(0, [] {
        Holding() = false;
        for (const std::function<void()>& show : std::exchange(Waiting(), {})) {
            show();
        }
    });
}
