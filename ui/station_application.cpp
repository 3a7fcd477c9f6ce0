#include "ui/station_application.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "driver/claimed_ports.h"

bool StationApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        EndForLackOfMemory();
    }
}

void EndForLackOfMemory() {
    driver::PowerOffClaimedPorts();
    std::fputs("error: not enough memory\n", stderr);
    std::_Exit(1);
}

int RunStationProgram(int argc, char** argv, int (*station)(int& argc, char** argv)) {
    driver::PowerOffOnCrash();
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return station(argc, argv);
    } catch (const std::bad_alloc&) {
        EndForLackOfMemory();
    }
}
