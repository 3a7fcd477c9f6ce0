#pragma once
#include <functional>

class QWidget;

// The station's message boxes and dialogs belong to its main window: they stand centred on it and
// above it. Those that come at start, before the window is on screen, wait for it.

// The main window sets itself from its construction to its end.
void SetDialogOwner(QWidget* window);
// The main window; nullptr when there is none.
QWidget* DialogOwner();

// From start-up (the programs call it first) until the main window first shows, what is given to
// ShowWhenOwnerShows waits; otherwise, and after that, it runs at once.
void HoldUntilOwnerShows();
void ShowWhenOwnerShows(std::function<void()> show);
// The main window calls it as it shows: what waited comes up over it, in its order.
void OwnerShown();
