#pragma once
// Trying one display before Qt does, within a time limit: an X server by connecting to it as
// Qt's X11 platform will, a Wayland compositor by asking its socket for its globals. Qt waits
// for ever on a server that takes the connection and never answers; the probes say so
// instead, and say what failed where Qt would only abort.

#include <chrono>
#include <memory>
#include <string>

namespace platform::forms {

// How long a display has to take a connection and answer it. A server on this machine, or
// at the end of an ssh tunnel, answers within a fraction of a second.
inline constexpr std::chrono::milliseconds DISPLAY_ANSWER_LIMIT {5000};

struct ProbeResult {
    enum Outcome {
        Opens,  // Qt can show windows there
        Fails,  // Qt fails there too and tries its next platform
        Stops,  // Qt would wait there for ever, or abort: nothing after it is tried
    };
    Outcome outcome = Fails;
    std::string problem; // empty when it opens
};

// An X display's connection, held open until it goes: a server started with -terminate exits,
// and one that xinit started resets, when its last client leaves, so the probe's connection
// stays until Qt has its own.
class XProbe {
public:
    // `display` is named by `named_by` (DISPLAY or -display).
    XProbe(const std::string& display, const char* named_by, std::chrono::milliseconds limit);
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    const ProbeResult& result() const { return m_result; }

private:
    struct Connection;
    std::shared_ptr<Connection> m_connection;
    ProbeResult m_result;
};

// An environment variable's value, empty when unset; and how the probes' words name things:
// "\"text\"", and a span as "5 s".
std::string environment(const char* name);
std::string quoted(const std::string& text);
std::string seconds(std::chrono::milliseconds span);

// The Wayland compositor of WAYLAND_DISPLAY (or "wayland-0"), found as Wayland's library finds
// it; the probe's connection is closed before it returns.
ProbeResult probe_wayland(std::chrono::milliseconds limit);

} // namespace platform::forms
