// Before the application starts: which display the program would open, and why none can be,
// said within a bounded time whatever the display does.

#include "platform/forms/display_check.h"

#include "tests/support/bounded_child.h"
#include "tests/support/http_server.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using platform::forms::DisplayCheck;
namespace fs = std::filesystem;

// The time the check gets for each display to answer; it goes to DisplayCheck and bounds each row
// at 3 × 300 ms + 1 s = 1.9 s, well under the child's 5 s, and it is the "0.3 s" that the TCP row
// expects to read.
constexpr auto answer_limit = 300ms;

// A socket that takes connections: the kernel makes them, whether or not anyone accepts.
class Listener {
public:
    // A unix socket at `path`; a leading NUL makes it abstract.
    explicit Listener(const std::string& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        // The length counts the bytes of `path` and no terminating NUL, so an abstract name is
        // exactly the bytes given, its leading NUL included.
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size());
        // True only when both bind and listen succeed; with a backlog of 4 the kernel completes
        // connections that nobody accepts, so a Listener that never answers still looks
        // connectable.
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(m_fd, 4) == 0;
    }
    // 127.0.0.1 at `port`.
    explicit Listener(int port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        // A TCP bind fails when anything already holds the port, which is how unused_x_number
        // tests that a display number's port is free.
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 4) == 0;
    }
    // Construction alone starts no thread, so for a Listener that never answered only the sockets
    // are closed here.
    ~Listener()
    {
        // Set before the join so that the answering loop, which checks the flag at least every 20
        // ms between accepts, leaves; the join may still wait up to 2 s for a client that has not
        // spoken.
        m_stop = true;
        if (m_answering.joinable())
            m_answering.join();
        // Accepted clients stay open until now, so a client that got its reply still sees a live
        // connection.
        for (int fd : m_accepted)
            ::close(fd);
        ::close(m_fd);
    }
    // Not copyable: it owns descriptors, and its thread holds `this`.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool bound() const { return m_bound; }

    // From now on, each connection gets `reply` once it has said something, and stays open.
    void answer(std::vector<uint8_t> reply)
    {
        // The thread owns its copy of the reply; m_accepted is touched only by this thread until
        // the destructor has joined it.
        m_answering = std::thread([this, reply = std::move(reply)] {
            while (!m_stop) {
                pollfd listening {m_fd, POLLIN, 0};
                // The short timeout keeps the loop returning to m_stop; a timeout or an error
                // simply polls again.
                if (::poll(&listening, 1, 20) <= 0)
                    continue;
                const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0)
                    continue;
                // Kept whether or not the client ever speaks, so the destructor closes it.
                m_accepted.push_back(client);
                pollfd said {client, POLLIN, 0};
                char request[256];
                // Waits up to 2 s for the client's first bytes and replies once; a client that
                // stays silent gets nothing, and MSG_NOSIGNAL keeps a client that has gone from
                // raising SIGPIPE.
                if (::poll(&said, 1, 2000) > 0 && ::recv(client, request, sizeof request, 0) > 0)
                    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        });
    }

private:
    // May be -1 if socket failed, in which case bind fails too and m_bound stays false.
    int m_fd;
    bool m_bound = false;
    // Atomic because the destructor writes it while the answering thread reads it.
    std::atomic<bool> m_stop {false};
    std::thread m_answering;
    std::vector<int> m_accepted;
};

// An X display number from `from` on whose unix sockets (abstract and in /tmp/.X11-unix) and
// TCP port are free.
int unused_x_number(int from)
{
    // Unbounded: it moves on past any number whose socket file exists or whose abstract name or
    // port 6000 + number is taken.
    for (int number = from;; ++number) {
        const std::string file = "/tmp/.X11-unix/X" + std::to_string(number);
        if (fs::exists(file))
            continue;
        // Both Listeners close at the end of each iteration, so a number is free only as of this
        // check.
        const Listener abstract(std::string(1, '\0') + file);
        const Listener tcp(6000 + number);
        if (abstract.bound() && tcp.bound())
            return number;
    }
}

// An X server's answer to a client's setup: success, with `screens` screens and nothing else.
std::vector<uint8_t> x_setup_reply(uint8_t screens)
{
    // A header of 8 bytes, 32 of setup data and 40 for each screen: for one screen, 80 bytes.
    std::vector<uint8_t> reply(8 + 32 + 40 * screens, 0);
    const auto put16 = [&](size_t at, uint16_t value) { std::memcpy(&reply[at], &value, 2); };
    const auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&reply[at], &value, 4); };
    reply[0] = 1;                                // success
    put16(2, 11);                                // protocol 11.0
    // For one screen, (80 − 8) / 4 = 18.
    put16(6, uint16_t((reply.size() - 8) / 4));  // what follows, in 4-byte units
    put32(12, 0x00200000);                       // resource id base
    put32(16, 0x001FFFFF);                       // resource id mask
    put16(26, 0xFFFF);                           // maximum request length
    reply[28] = screens;
    reply[32] = 32;                              // bitmap scanline unit
    reply[33] = 32;                              // bitmap scanline pad
    reply[34] = 8;                               // keycodes 8 to 255
    reply[35] = 255;
    for (uint8_t screen = 0; screen < screens; ++screen) {
        const size_t at = 40 + 40 * size_t(screen);
        put32(at, 0x100 + screen);               // the root window
        put16(at + 20, 1024);
        put16(at + 22, 768);
    }
    return reply;
}

// What the check says, run in a child with a few seconds to finish, so that a check that
// hangs fails the row; "gone: ..." when the child told nothing.
std::string check(const std::vector<std::string>& arguments, const std::optional<std::set<std::string>>& installed)
{
    // The program's name, ahead of the row's arguments, as argv[0].
    std::vector<std::string> all {"velmora"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const std::string told = test_support::run_in_child(
        [&]() -> std::string {
            // Built inside the child from `all`, which the lambda takes by reference; data() gives
            // the writable char* that argv needs.
            std::vector<char*> argv;
            for (std::string& argument : all)
                argv.push_back(argument.data());
            // argv ends with a null pointer, which the count passed as argc leaves out.
            argv.push_back(nullptr);
            const DisplayCheck display(int(all.size()), argv.data(), installed, answer_limit);
            // The prefix marks a normal return, so an empty problem (the display opens) can be
            // told apart from a child that ended without telling anything.
            return "said: " + display.problem();
        },
        5s);
    // Drops the 6 characters of "said: ", so "said: " becomes "" for a display that opens.
    return told.starts_with("said: ") ? told.substr(6) : "gone: " + told;
}

TEST(DisplayCheckTest, SaysWhichDisplayCannotBeOpenedWithinItsTimeAndLetsAPlatformWithoutOnePass)
{
    // Becomes XDG_RUNTIME_DIR for every row, so the Wayland names below are sockets in it.
    test::ScratchDir runtime;
    // Never created, so connecting to it fails at once.
    const std::string dead_wayland = (runtime.path / "wayland-dead").string();
    Listener compositor((runtime.path / "wayland-live").string());
    compositor.answer({2, 0, 0, 0, 0, 0, 28, 0}); // wl_registry.global, the first of them
    // Takes connections but never answers them.
    const Listener silent_compositor((runtime.path / "wayland-silent").string());
    const std::string fifo = (runtime.path / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string vast = (runtime.path / "vast-authority").string();
    std::ofstream(vast) << '\0';
    // A single zero byte grown to 16,777,217 bytes, one past 16 MiB.
    fs::resize_file(vast, (uintmax_t(16) << 20) + 1); // zeros, without taking the disk's room

    // Nothing ever listens for this number.
    const int dead_number = unused_x_number(4200);
    const std::string x = ":" + std::to_string(dead_number);
    // Each search starts past the previous number, so the three displays differ.
    const int silent_number = unused_x_number(dead_number + 1);
    const Listener silent_x(std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(silent_number));
    const Listener silent_x_tcp(6000 + silent_number);
    const int live_number = unused_x_number(silent_number + 1);
    // Abstract socket only; its reply offers one screen, so screen 5 of it does not exist.
    Listener live_x(std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(live_number));
    live_x.answer(x_setup_reply(1));
    ASSERT_TRUE(compositor.bound() && silent_compositor.bound() && silent_x.bound() && silent_x_tcp.bound()
                && live_x.bound());
    const std::string silent = ":" + std::to_string(silent_number);
    const std::string live = ":" + std::to_string(live_number);

    using Env = std::optional<std::string>;
    using Keys = std::optional<std::set<std::string>>;
    const Keys all_installed = std::set<std::string> {"xcb", "wayland", "offscreen"};
    const Keys no_wayland = std::set<std::string> {"xcb", "offscreen"};
    // A display field left empty leaves that variable unset; each string in `said` must occur
    // somewhere in the answer.
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
        Env platform, display, wayland;
        std::vector<std::string> said; // all in the answer; none: the display opens
        // Sets the row passes to DisplayCheck as installed plugins; one row passes std::nullopt
        // instead.
        Keys installed = std::set<std::string> {"xcb", "wayland", "offscreen"};
        Env xauthority = {};
        Env session_type = {};
    };
    const std::string x_named = "cannot connect to the X display \"" + x + "\" named by ";
    const std::string wayland_named = "cannot connect to the Wayland display \"" + dead_wayland + "\" named by ";
    // Never created in the scratch directory.
    const std::string wayland_default = (runtime.path / "wayland-0").string();
    const Row rows[] = {
        {"no display at all", {}, {}, {}, {}, {"neither DISPLAY nor WAYLAND_DISPLAY is set"}},
        {"an X display nobody serves", {}, {}, x, {}, {x_named + "DISPLAY"}},
        {"an X display that is no name", {}, {}, Env("no display"), {}, {"\"no display\", which is no X display"}},
        {"-display over DISPLAY", {"-display", x}, Env("xcb"), Env(live), {}, {x_named + "-display"}},
        {"an X server that answers", {}, {}, live, {}, {}},
        {"a screen the X server has not", {}, {}, Env(live + ".5"),  {},
         {"DISPLAY names screen 5, which the X display \"" + live + ".5\" does not have"}},
        {"an X server that never answers", {}, {}, silent, {}, {"\"" + silent + "\" named by DISPLAY does not answer"}},
        {"the same over TCP", {}, {}, Env("127.0.0.1" + silent), {}, {"does not answer within 0.3 s"}},
        {"XAUTHORITY naming a device", {}, {}, live, {}, {"XAUTHORITY names \"/dev/zero\", which is no regular file"},
         all_installed, Env("/dev/zero")},
        {"XAUTHORITY naming a FIFO", {}, {}, live, {}, {"XAUTHORITY names \"" + fifo + "\", which is no regular"},
         all_installed, fifo},
        {"an XAUTHORITY past any real one's size", {}, {}, live, {}, {"which is larger than 16 MiB"}, all_installed,
         vast},
        {"a Wayland compositor that answers", {}, {}, {}, Env("wayland-live"), {}},
        {"a dead Wayland socket", {}, {}, {}, Env("wayland-dead"), {wayland_named + "WAYLAND_DISPLAY"}},
        {"a Wayland socket that never answers", {}, {}, {}, Env("wayland-silent"),
         {"wayland-silent\" named by WAYLAND_DISPLAY does not answer"}},
        {"both dead", {}, {}, x, Env("wayland-dead"), {x_named, wayland_named}},
        {"one of two answers", {}, {}, x, Env("wayland-live"), {}},
        {"a Wayland session with neither", {}, {}, x, {}, {"default Wayland display \"" + wayland_default, x_named},
         all_installed, {}, Env("wayland")},
        {"a Wayland session's fallback to X", {}, {}, live, {}, {}, all_installed, {}, Env("wayland")},
        {"Qt tries no further than a server that never answers", {}, Env("xcb;wayland"), silent, Env("wayland-live"),
         {"does not answer"}},
        {"offscreen needs none", {}, Env("offscreen"), {}, {}, {}},
        {"nor does a fallback to it", {}, Env("xcb;offscreen"), x, {}, {}},
        {"-platform over QT_QPA_PLATFORM", {"--platform", "offscreen"}, Env("xcb"), x, {}, {}},
        {"Wayland asked for, X given", {}, Env("wayland"), live, Env("wayland-dead"), {wayland_named}},
        {"Wayland asked for, none named", {}, Env("wayland"), {}, {}, {"default Wayland display \"" + wayland_default}},
        {"Wayland asked for, without Qt's plugin", {}, Env("wayland"), {}, Env("wayland-live"),
         {"Qt has no platform plugin \"wayland\" (it has offscreen, xcb)"}, no_wayland},
        {"a Wayland session without Qt's plugin", {}, {}, {}, Env("wayland-live"),
         {"no platform plugin \"wayland\"", "DISPLAY is not set"}, no_wayland},
        {"a platform that is not installed", {}, Env("velmora-none"), live, {},
         {"Qt has no platform plugin \"velmora-none\" (it has ", "offscreen", "xcb"}, std::nullopt},
        // Qt finds a platform by its name whatever its letters' case.
        {"X named in capitals", {}, Env("XCB"), x, {}, {x_named + "DISPLAY"}},
        {"Wayland named in capitals", {}, Env("Wayland"), {}, Env("wayland-dead"), {wayland_named}},
        {"no platform named at all", {}, Env(";"), live, {}, {"QT_QPA_PLATFORM holds \";\", which names no platform"}},
    };
    // Every variable the check reads is set afresh for each row, so no row inherits the last one's
    // environment.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::ScopedEnv platform("QT_QPA_PLATFORM", row.platform);
        test::ScopedEnv display("DISPLAY", row.display);
        test::ScopedEnv wayland("WAYLAND_DISPLAY", row.wayland);
        // Unset, so only WAYLAND_DISPLAY or the default name can point at a compositor.
        test::ScopedEnv socket("WAYLAND_SOCKET", std::nullopt);
        test::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.path.string());
        test::ScopedEnv session_type("XDG_SESSION_TYPE", row.session_type);
        test::ScopedEnv plugin_path("QT_QPA_PLATFORM_PLUGIN_PATH", std::nullopt);
        // Without a row's own value it names a file that does not exist in the scratch directory.
        test::ScopedEnv authority("XAUTHORITY", row.xauthority.value_or((runtime.path / "no-authority").string()));
        const auto start = std::chrono::steady_clock::now();
        const std::string answer = check(row.arguments, row.installed);
        // The whole row, child included, must finish inside the 1.9 s bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3 * answer_limit + 1s);
        // An empty `said` means the display opens and the answer must be empty.
        if (row.said.empty())
            EXPECT_EQ(answer, "");
        else
            EXPECT_NE(answer, "");
        for (const std::string& words : row.said)
            EXPECT_NE(answer.find(words), std::string::npos) << answer;
        // Every problem, however many displays failed, is reported on one line.
        EXPECT_EQ(answer.find('\n'), std::string::npos) << "one line";
    }
}

} // namespace
