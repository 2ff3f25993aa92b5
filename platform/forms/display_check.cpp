// The displays Qt would try, each tried first: an X server by connecting to it, a Wayland
// compositor by connecting to its socket.

#include "platform/forms/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::forms {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A Qt option's value; Qt takes its options with one dash or two.
std::string option(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg == name)
            return argv[i + 1];
    }
    return {};
}

// "wayland;xcb:option=value" as the names Qt tries in turn.
std::vector<std::string> platform_names(std::string_view list)
{
    std::vector<std::string> names;
    while (!list.empty()) {
        const size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (!entry.empty())
            names.emplace_back(entry.substr(0, entry.find(':')));
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    }
    return names;
}

std::string quoted(const std::string& text)
{
    return '"' + text + '"';
}

// Empty when the X server takes the connection.
std::string try_x(const std::string& display, const char* named_by)
{
    if (display.empty())
        return std::string(named_by) + " is not set";
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0)
        return {};
    if (error == XCB_CONN_CLOSED_PARSE_ERR)
        return std::string(named_by) + " holds " + quoted(display) + ", which is no X display name";
    return "cannot connect to the X display " + quoted(display) + " named by " + named_by;
}

bool socket_answers(const std::string& path)
{
    sockaddr_un address {};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answers = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return answers;
}

// Empty when the compositor takes the connection. Without WAYLAND_DISPLAY, Wayland's library
// tries "wayland-0".
std::string try_wayland()
{
    if (!environment("WAYLAND_SOCKET").empty())
        return {}; // handed over already connected
    const std::string name = environment("WAYLAND_DISPLAY");
    const std::string display = name.empty() ? "the default Wayland display " : "the Wayland display ";
    std::string path = name.empty() ? "wayland-0" : name;
    if (!path.starts_with('/')) {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return display + quoted(path) + " is looked for in XDG_RUNTIME_DIR, which is not set";
        path = runtime + "/" + path;
    }
    if (socket_answers(path))
        return {};
    return "cannot connect to " + display + quoted(path) + (name.empty() ? "" : " named by WAYLAND_DISPLAY");
}

std::string joined(const std::vector<std::string>& failures)
{
    std::string text;
    for (const std::string& failure : failures)
        text += (text.empty() ? "" : "; ") + failure;
    return text;
}

} // namespace

std::string unopenable_display(int argc, char** argv)
{
    std::string chosen = option(argc, argv, "-platform");
    if (chosen.empty())
        chosen = environment("QT_QPA_PLATFORM");
    std::string x_display = option(argc, argv, "-display");
    const char* x_named_by = x_display.empty() ? "DISPLAY" : "-display";
    if (x_display.empty())
        x_display = environment("DISPLAY");

    std::vector<std::string> failures;
    if (chosen.empty()) {
        // The desktop's choice: X11, or Wayland in a Wayland session; either will do.
        const bool wayland = !environment("WAYLAND_DISPLAY").empty();
        if (x_display.empty() && !wayland)
            return "neither DISPLAY nor WAYLAND_DISPLAY is set";
        if (!x_display.empty())
            failures.push_back(try_x(x_display, x_named_by));
        if (wayland)
            failures.push_back(try_wayland());
    } else {
        for (const std::string& name : platform_names(chosen)) {
            if (name == "xcb")
                failures.push_back(try_x(x_display, x_named_by));
            else if (name.starts_with("wayland"))
                failures.push_back(try_wayland());
            else
                return {}; // a platform that needs no display of ours
        }
    }
    for (const std::string& failure : failures)
        if (failure.empty())
            return {};
    return joined(failures);
}

} // namespace platform::forms
