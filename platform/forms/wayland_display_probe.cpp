// The Wayland compositor probe: the socket connected without waiting, then asked for the
// registry, whose globals a compositor sends at once.

#include "platform/forms/display_probe.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::forms {

namespace {

using Clock = std::chrono::steady_clock;

// A descriptor closed when it goes.
struct Socket {
    int fd;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Whether `events` came on `fd` before `deadline`.
bool wait_for(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd watched {fd, events, 0};
        const int ready = ::poll(&watched, 1, int(std::max<long long>(left.count(), 0)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

enum class Answer { Answers, Closes, Silent, Refused };

// Connects to the socket at `path` and asks for the registry (wl_display, object 1, request 1,
// with the new object 2), as Wayland's library does first.
Answer ask(const std::string& path, Clock::time_point deadline)
{
    sockaddr_un address {};
    if (path.size() >= sizeof address.sun_path)
        return Answer::Refused;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const Socket socket {::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0)
        return Answer::Refused;
    if (::connect(socket.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // A full backlog: Wayland's library would wait in its connect.
        if (errno != EAGAIN && errno != EINPROGRESS)
            return Answer::Refused;
        int error = 0;
        socklen_t length = sizeof error;
        if (!wait_for(socket.fd, POLLOUT, deadline))
            return Answer::Silent;
        if (::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return Answer::Refused;
    }
    const uint32_t get_registry[] = {1, (12u << 16) | 1u, 2};
    if (::send(socket.fd, get_registry, sizeof get_registry, MSG_NOSIGNAL) != ssize_t(sizeof get_registry))
        return Answer::Closes;
    if (!wait_for(socket.fd, POLLIN, deadline))
        return Answer::Silent;
    char event[8];
    return ::recv(socket.fd, event, sizeof event, 0) > 0 ? Answer::Answers : Answer::Closes;
}

} // namespace

ProbeResult probe_wayland(std::chrono::milliseconds limit)
{
    if (!environment("WAYLAND_SOCKET").empty())
        return {ProbeResult::Opens, {}}; // handed over already connected
    const std::string name = environment("WAYLAND_DISPLAY");
    const std::string display = name.empty() ? "the default Wayland display " : "the Wayland display ";
    std::string path = name.empty() ? "wayland-0" : name;
    if (!path.starts_with('/')) {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return {ProbeResult::Fails, display + quoted(path) + " is looked for in XDG_RUNTIME_DIR, which is not set"};
        path = runtime + "/" + path;
    }
    const std::string named = display + quoted(path) + (name.empty() ? "" : " named by WAYLAND_DISPLAY");
    switch (ask(path, Clock::now() + limit)) {
    case Answer::Answers:
        return {ProbeResult::Opens, {}};
    case Answer::Silent:
        return {ProbeResult::Stops, named + " does not answer within " + seconds(limit)};
    case Answer::Closes:
        return {ProbeResult::Fails, named + " closes the connection"};
    case Answer::Refused:
        break;
    }
    return {ProbeResult::Fails, "cannot connect to " + named};
}

} // namespace platform::forms
