#pragma once
// SIGTERM, SIGHUP and SIGINT, the signals that end a desktop session, as an event of the
// windows' thread: the handler only writes a byte to a pipe, whose reading end a socket
// notifier watches, and gives up the downloads (http.h), since the one under way holds that
// thread and the end of the session does not wait for it. A signal that was ignored when the
// program started stays ignored.

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace platform::forms {

// One at a time: the signal handler knows a single pipe.
class SessionSignals final : public QObject {
public:
    // `arrived` runs on the windows' thread, once for each batch of signals read.
    SessionSignals(QObject* parent, std::function<void()> arrived);
    ~SessionSignals() override;
    SessionSignals(const SessionSignals&) = delete;
    SessionSignals& operator=(const SessionSignals&) = delete;

private:
    void drain();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_arrived;
    struct sigaction m_before[3] {};
    bool m_caught[3] {};
};

} // namespace platform::forms
