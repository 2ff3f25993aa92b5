// The self-pipe that turns the session's signals into a socket notifier's event.

#include "platform/forms/session_signals.h"

#include "platform/services/http.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::forms {

namespace {

constexpr int session_signals[] = {SIGTERM, SIGHUP, SIGINT};

// All the handler reads: both are set before it is installed and reset after it is removed.
std::atomic<int> signal_pipe {-1};
std::atomic<pid_t> signalled_process {0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free);

// Async-signal-safe calls only.
void on_session_signal(int)
{
    const int saved = errno;
    // A child of ours between its fork and its exec still has this handler: only the program
    // itself may tell the pipe.
    if (::getpid() == signalled_process.load()) {
        platform::set_http_abandoned(true);
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(signal_pipe.load(), &byte, 1);
    }
    errno = saved;
}

} // namespace

SessionSignals::SessionSignals(QObject* parent, std::function<void()> arrived)
    : QObject(parent), m_arrived(std::move(arrived))
{
    // Non-blocking both ways: a full pipe drops a byte, which says nothing new.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(); });
    signal_pipe = m_pipe[1];
    signalled_process = ::getpid();
    struct sigaction action {};
    action.sa_handler = on_session_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(session_signals); ++i) {
        if (::sigaction(session_signals[i], nullptr, &m_before[i]) != 0 || m_before[i].sa_handler == SIG_IGN)
            continue;
        m_caught[i] = ::sigaction(session_signals[i], &action, nullptr) == 0;
    }
}

SessionSignals::~SessionSignals()
{
    delete m_notifier; // before its descriptor closes
    for (size_t i = 0; i < std::size(session_signals); ++i)
        if (m_caught[i])
            ::sigaction(session_signals[i], &m_before[i], nullptr);
    signalled_process = 0;
    signal_pipe = -1;
    for (int fd : m_pipe)
        if (fd >= 0)
            ::close(fd);
}

void SessionSignals::drain()
{
    char bytes[64];
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    m_arrived();
}

} // namespace platform::forms
