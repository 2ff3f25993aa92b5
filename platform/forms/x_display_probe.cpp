// The X server probe: its authority file checked first, then the connection made on a thread
// of its own, so that a server that never answers costs only the wait.

#include "platform/forms/display_probe.h"

#include <xcb/xcb.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/stat.h>

namespace platform::forms {

namespace {

// Far more than the entries of any real authority file take.
constexpr off_t AUTHORITY_FILE_CEILING = off_t(16) << 20;

// Why the authority file that the X library reads, $XAUTHORITY or else ~/.Xauthority, would
// hold up every connection: reading a device never ends, and opening a FIFO waits for a writer.
// Empty when there is none or it is a regular file of a sane size.
std::string authority_problem()
{
    const char* named = std::getenv("XAUTHORITY");
    const char* home = std::getenv("HOME");
    if (!named && !home)
        return {};
    const std::string path = named ? named : std::string(home) + "/.Xauthority";
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {}; // no file: the connection offers no authority
    const std::string file = (named ? "XAUTHORITY names " : "the X authority file is ") + quoted(path);
    if (!S_ISREG(st.st_mode))
        return file + ", which is no regular file";
    if (st.st_size > AUTHORITY_FILE_CEILING)
        return file + ", which is larger than " + std::to_string(AUTHORITY_FILE_CEILING >> 20) + " MiB";
    return {};
}

} // namespace

// What the connecting thread leaves; whichever of it and the probe lets go last disconnects.
struct XProbe::Connection {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    xcb_connection_t* xcb = nullptr;
    int screen = 0;

    ~Connection()
    {
        if (xcb)
            xcb_disconnect(xcb);
    }

    void connect(const std::string& display)
    {
        int number = 0;
        xcb_connection_t* const made = xcb_connect(display.c_str(), &number);
        const std::lock_guard lock(mutex);
        xcb = made;
        screen = number;
        done = true;
        finished.notify_all();
    }
};

XProbe::XProbe(const std::string& display, const char* named_by, std::chrono::milliseconds limit)
{
    const std::string name = std::string(named_by);
    if (display.empty()) {
        m_result = {ProbeResult::Fails, name + " is not set"};
        return;
    }
    if (std::string authority = authority_problem(); !authority.empty()) {
        m_result = {ProbeResult::Stops, std::move(authority)};
        return;
    }
    m_connection = std::make_shared<Connection>();
    try {
        std::thread([connection = m_connection, display] { connection->connect(display); }).detach();
    } catch (const std::system_error&) {
        m_connection->connect(display); // no thread to spare: unbounded, as Qt's own would be
    }
    std::unique_lock lock(m_connection->mutex);
    if (!m_connection->finished.wait_for(lock, limit, [this] { return m_connection->done; })) {
        m_result = {ProbeResult::Stops, "the X display " + quoted(display) + " named by " + name
                                            + " does not answer within " + seconds(limit)};
        return;
    }
    switch (xcb_connection_has_error(m_connection->xcb)) {
    case 0:
        m_result = {ProbeResult::Opens, {}};
        break;
    case XCB_CONN_CLOSED_PARSE_ERR:
        m_result = {ProbeResult::Fails, name + " holds " + quoted(display) + ", which is no X display name"};
        break;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        m_result = {ProbeResult::Fails, name + " names screen " + std::to_string(m_connection->screen)
                                            + ", which the X display " + quoted(display) + " does not have"};
        break;
    default:
        m_result = {ProbeResult::Fails, "cannot connect to the X display " + quoted(display) + " named by " + name};
    }
}

XProbe::~XProbe() = default;

} // namespace platform::forms
