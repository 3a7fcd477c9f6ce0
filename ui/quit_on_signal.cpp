#include "ui/quit_on_signal.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>

#include "driver/claimed_ports.h"
#include "engine/programmer.h"
#include "platform/process_signals.h"
#include "ui/main_dialog.h"

namespace {

using platform::kStopSignals;

// The handler does only what is safe there: it writes to a pipe that the window side reads in
// the event loop, suspends the process, or ends it.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t caught = 0;         // a stop signal
volatile std::sig_atomic_t suspendAsked = 0;   // Ctrl-Z while the socket may be powered
std::atomic<const std::atomic<bool>*> socketConnected{nullptr};

void OnStationSignal(int signal) {
    if (signal == SIGTSTP) {
        const std::atomic<bool>* connected = socketConnected.load();
        if (connected == nullptr || !connected->load()) {
            platform::SuspendProcess();
            return;
        }
        suspendAsked = 1;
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

void SetAction(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) {
        sigaction(signal, &action, nullptr);
    }
    sigaction(SIGTSTP, &action, nullptr);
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
    SetAction(OnStationSignal);
}

QuitOnSignal::~QuitOnSignal() {
    SetAction(SIG_DFL);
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
    suspendAsked = 0;
    platform::SuspendProcess();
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
