#pragma once
#include <QApplication>

// The stations' Qt application. An allocation that fails in anything the event loop runs ends
// the station as EndForLackOfMemory does, never as an uncaught exception.
class StationApplication final : public QApplication {
public:
    StationApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Switches the claimed ports off, says why on standard error and ends the process with exit
// status 1 at once: the operation under way cannot be trusted to finish.
[[noreturn]] void EndForLackOfMemory();

// A station program's main: makes sure first that a crash leaves the socket off and that a
// closed pipe does not end the station, then runs `station` (which builds its
// StationApplication), ending as EndForLackOfMemory does where an allocation fails.
int RunStationProgram(int argc, char** argv, int (*station)(int& argc, char** argv));
