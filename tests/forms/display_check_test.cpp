// Before the application starts: which display the program would open, and why none can be.

#include "platform/forms/display_check.h"

#include "tests/support/http_server.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using platform::forms::unopenable_display;

// An X display number that no server of this machine holds.
std::string unused_x_display()
{
    for (int number = 4200;; ++number)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            return ":" + std::to_string(number);
}

// A Wayland compositor's socket that takes connections, as far as connecting goes.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::filesystem::path& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4);
    }
    ~ListeningSocket() { ::close(m_fd); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

private:
    int m_fd;
};

TEST(DisplayCheckTest, SaysWhichDisplayCannotBeOpenedAndLetsAPlatformWithoutOnePass)
{
    test::ScratchDir runtime;
    ListeningSocket compositor(runtime.path / "wayland-live");
    const std::string x = unused_x_display();
    const std::string dead_wayland = (runtime.path / "wayland-dead").string();
    using Env = std::optional<std::string>;
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
        Env platform, display, wayland;
        std::vector<std::string> said; // all in the answer; none: the display opens
    };
    const std::string x_named = "cannot connect to the X display \"" + x + "\" named by ";
    const std::string wayland_named = "cannot connect to the Wayland display \"" + dead_wayland + "\" named by ";
    const std::string wayland_default = (runtime.path / "wayland-0").string();
    const Row rows[] = {
        {"no display at all", {}, {}, {}, {}, {"neither DISPLAY nor WAYLAND_DISPLAY is set"}},
        {"an X display nobody serves", {}, {}, x, {}, {x_named + "DISPLAY"}},
        {"an X display that is no name", {}, {}, Env("no display"), {}, {"\"no display\", which is no X display"}},
        {"-display over DISPLAY", {"-display", x}, Env("xcb"), Env(":0"), {}, {x_named + "-display"}},
        {"a Wayland compositor that listens", {}, {}, {}, Env("wayland-live"), {}},
        {"a dead Wayland socket", {}, {}, {}, Env("wayland-dead"), {wayland_named + "WAYLAND_DISPLAY"}},
        {"both dead", {}, {}, x, Env("wayland-dead"), {x_named, wayland_named}},
        {"one of two answers", {}, {}, x, Env("wayland-live"), {}},
        {"offscreen needs none", {}, Env("offscreen"), {}, {}, {}},
        {"nor does a fallback to it", {}, Env("xcb;offscreen"), x, {}, {}},
        {"-platform over QT_QPA_PLATFORM", {"--platform", "offscreen"}, Env("xcb"), x, {}, {}},
        {"Wayland asked for, X given", {}, Env("wayland"), Env(":0"), Env("wayland-dead"), {wayland_named}},
        {"Wayland asked for, none named", {}, Env("wayland"), {}, {}, {"default Wayland display \"" + wayland_default}},
    };
    for (const Row& row : rows) {
        test::ScopedEnv platform("QT_QPA_PLATFORM", row.platform);
        test::ScopedEnv display("DISPLAY", row.display);
        test::ScopedEnv wayland("WAYLAND_DISPLAY", row.wayland);
        test::ScopedEnv socket("WAYLAND_SOCKET", std::nullopt);
        test::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.path.string());
        std::vector<std::string> arguments {"velmora"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const std::string answer = unopenable_display(int(arguments.size()), argv.data());
        if (row.said.empty())
            EXPECT_EQ(answer, "") << row.what;
        else
            EXPECT_NE(answer, "") << row.what;
        for (const std::string& words : row.said)
            EXPECT_NE(answer.find(words), std::string::npos) << row.what << ": " << answer;
    }
}

} // namespace
