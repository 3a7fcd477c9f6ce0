#pragma once
#include <QObject>
#include <QTimer>
#include <optional>

#include "platform/process_signals.h"

class Programmer;
class QSocketNotifier;

// While it lives, the stop signals (SIGINT, SIGTERM, SIGHUP of a session that dropped, SIGQUIT
// and the others of platform::kStopSignals) end the station as Quit does but without questions:
// the operation under way stops at its next word or chunk (the socket powered off), open message
// boxes and the window close, and the station's normal end gives the port back. A second signal
// switches the claimed ports off and ends the process at once. The suspend signals (Ctrl-Z's
// SIGTSTP, the terminal's SIGTTIN and SIGTTOU) suspend the station at once while the socket is
// off; while it may be powered, they stop the operation under way in the same way and suspend
// the station once the socket is off. One at a time, on the main thread whichever thread of the
// station's (Qt's own among them) they come to.
class QuitOnSignal final : public QObject {
public:
    explicit QuitOnSignal(Programmer& programmer);
    ~QuitOnSignal() override;
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

    // The exit status a signal asks for (128 + its number, as a shell reports it); 0 for none.
    int ExitStatus() const;

private:
    void OnSignal();
    void CloseWhenIdle();
    void SuspendWhenOff();

    Programmer& programmer;
    QSocketNotifier* notifier = nullptr;
    QTimer closer;
    QTimer suspender;
    std::optional<platform::StopAndSuspendHandled> handled;
};
