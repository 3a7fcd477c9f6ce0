#include "ui/quit_on_signal.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <unistd.h>

#include "driver/claimed_ports.h"
#include "engine/programmer.h"
#include "platform/process_signals.h"
#include "ui/main_dialog.h"

namespace {

// The handler does only what is safe there: it writes to a pipe that the window side reads in
// the event loop, suspends the process, or ends it.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t caught = 0;         // a stop signal
volatile std::sig_atomic_t suspendAsked = 0;   // a suspend signal while the socket may be powered
std::atomic<const std::atomic<bool>*> socketConnected{nullptr};

void OnStationSignal(int signal) {
    if (platform::PassedToMainThread(signal)) {
        return;
    }
    if (platform::IsSuspendSignal(signal)) {
        if (platform::SuspendedAtOnce(signal, socketConnected.load())) {
            return;
        }
        suspendAsked = signal;
    } else if (caught != 0) {
        // Asked twice: the operator wants out now.
        driver::EndWithSocketOff(signal);
        return;
    } else {
        caught = signal;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

QuitOnSignal::QuitOnSignal(Programmer& programmer) : programmer(programmer) {
    caught = 0;
    suspendAsked = 0;
    socketConnected.store(&programmer.link.SocketConnected());
    if (::pipe(signalPipe) != 0) {
        return;   // the station still runs; a signal then ends it as it would any program
    }
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitOnSignal::OnSignal);
    connect(&closer, &QTimer::timeout, this, &QuitOnSignal::CloseWhenIdle);
    connect(&suspender, &QTimer::timeout, this, &QuitOnSignal::SuspendWhenOff);
    handled.emplace(OnStationSignal);
}

QuitOnSignal::~QuitOnSignal() {
    handled.reset();
    socketConnected.store(nullptr);
    delete notifier;
    if (signalPipe[0] >= 0) {
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

int QuitOnSignal::ExitStatus() const {
    return caught == 0 ? 0 : 128 + caught;
}

void QuitOnSignal::OnSignal() {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
    programmer.stopRequested = true;
    if (caught != 0) {
        closer.start(20);
    }
    if (suspendAsked != 0) {
        suspender.start(20);
    }
}

// The operation under way ends within its word or chunk, the socket off, and stays stopped
// when the station is continued.
void QuitOnSignal::SuspendWhenOff() {
    if (programmer.link.SocketConnected()) {
        return;
    }
    suspender.stop();
    const int signal = suspendAsked;
    suspendAsked = 0;
    platform::SuspendProcess(signal);
    // The terminal's signal was let through while the socket was powered.
    handled->TakeAgain();
}

// An operation ends within its word or chunk; the message box it ends with, and any other,
// is closed before the window.
void QuitOnSignal::CloseWhenIdle() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* box = qobject_cast<QDialog*>(modal); box && !qobject_cast<MainDialog*>(modal)) {
            box->reject();
            return;
        }
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* station = qobject_cast<MainDialog*>(window);
        if (!station) {
            continue;
        }
        if (station->OperationRunning()) {
            return;
        }
        station->done(QDialog::Rejected);
    }
    closer.stop();
}
