// The desktop's end of the session: a logout unloads every loaded window with its handlers and
// ends the program, after the handler under way, which no download holds up any longer; a
// checkpoint ends nothing; and the X server's loss is told from any other message.

#include "platform/forms/session_end.h"

#include "platform/forms/display_loss.h"
#include "platform/forms/forms.h"
#include "platform/services/http.h"
#include "tests/support/eventually.h"
#include "tests/support/http_server.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace platform;
using namespace platform::forms;
using namespace std::chrono_literals;
using test_support::eventually;
using Log = std::vector<std::string>;

struct Notes {
    bool inside = false; // a handler's download is under way
    Log log;
    std::function<void()> in_main_unload;
    void note(const std::string& what) { log.push_back(what + (inside ? " inside" : "")); }
};

class NotingCode final : public FormCode {
public:
    NotingCode(Form& form, Notes& notes)
    {
        form.on_unload([&form, &notes](int16_t&) {
            notes.note(form.Name() + " unloaded");
            if (form.Name() == "Main" && notes.in_main_unload)
                notes.in_main_unload();
        });
    }
};

// The program's windows: Main, the main one, and two others; the session's end watched.
struct ProgramRun {
    ProgramRun()
    {
        for (const char* name : {"Main", "Other", "Hidden"})
            forms.add(name, parse_window_definition("form " + std::string(name) + "\nend\n"),
                      [this](Form& form) { return std::make_unique<NotingCode>(form, notes); });
        forms.set_main("Main");
        forms.set_on_main_unloaded([this] { notes.note("ended"); });
        forms.set_message_box_hook([](const std::string&, int, const std::string&) { return 1; });
    }
    ~ProgramRun() { forms.collect(); }

    void load(bool with_main)
    {
        if (with_main)
            forms["Main"].Show();
        forms["Other"].Show();
        forms["Hidden"].Hide();
    }
    bool ended() { return eventually([this] { return forms.ended(); }); }

    Notes notes;
    Forms forms;
    SessionEnd session_end {forms};
};

const Log every_window_once {"Main unloaded", "Hidden unloaded", "Other unloaded", "ended"};

// What Qt makes of the session manager's die message.
void session_manager_dies()
{
    QWindowSystemInterface::handleApplicationTermination<QWindowSystemInterface::SynchronousDelivery>();
}

// The signals of a logout as a desktop sends them, whatever the command running the tests
// ignores (nohup, or a script's background job, which ignores SIGINT): each test puts back
// what it found.
class SessionEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct sigaction by_default {};
        by_default.sa_handler = SIG_DFL;
        for (size_t i = 0; i < std::size(logout_signals); ++i)
            ::sigaction(logout_signals[i], &by_default, &m_found[i]);
    }
    void TearDown() override
    {
        for (size_t i = 0; i < std::size(logout_signals); ++i)
            ::sigaction(logout_signals[i], &m_found[i], nullptr);
    }

private:
    static constexpr int logout_signals[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction m_found[std::size(logout_signals)] {};
};

// What a logout brings: the signals, or the session manager's die message.
TEST_F(SessionEndTest, EachWayALogoutComesUnloadsEveryWindowWithItsHandlersAndEndsTheProgram)
{
    struct Row {
        const char* what;
        std::function<void()> logout;
        bool with_main; // false: still the splash's time
        Log expected;
    };
    const Row rows[] = {
        {"SIGTERM", [] { ::raise(SIGTERM); }, true, every_window_once},
        {"SIGHUP", [] { ::raise(SIGHUP); }, true, every_window_once},
        {"SIGINT", [] { ::raise(SIGINT); }, true, every_window_once},
        {"the session manager's die", session_manager_dies, true, every_window_once},
        {"SIGTERM before the main window", [] { ::raise(SIGTERM); }, false,
         {"Hidden unloaded", "Other unloaded", "ended"}},
    };
    for (const Row& row : rows) {
        ProgramRun run;
        run.load(row.with_main);
        row.logout();
        ASSERT_TRUE(run.ended()) << row.what;
        EXPECT_EQ(run.notes.log, row.expected) << row.what;
        run.forms["Main"]; // nothing brings a window back
        EXPECT_FALSE(run.forms.is_loaded("Main")) << row.what;
    }
}

// The request to save comes for a checkpoint, and for a logout that another program may yet
// cancel: the program goes on as it was, downloads included, until the session manager says
// the session ends.
TEST_F(SessionEndTest, TheSessionManagersRequestToSaveEndsNothing)
{
    test::LocalHttpServer server;
    server.routes().Get("/p", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("p", "image/gif");
    });
    server.start();
    ProgramRun run;
    run.load(true);
    auto* manager = qApp->findChild<QSessionManager*>();
    ASSERT_NE(manager, nullptr);
    emit qApp->commitDataRequest(*manager);
    emit qApp->saveStateRequest(*manager);
    EXPECT_FALSE(eventually([&] { return run.forms.ended(); }, 300));
    EXPECT_TRUE(run.notes.log.empty());
    EXPECT_TRUE(run.forms.is_loaded("Other"));
    const HINTERNET internet = InternetOpenA("Mozilla/4.0", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    const HINTERNET file = InternetOpenUrlA(internet, server.url("/p").c_str(), nullptr, 0, 0, 0);
    EXPECT_NE(file, 0u);
    InternetCloseHandle(file);
    InternetCloseHandle(internet);

    session_manager_dies();
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.notes.log, every_window_once);
}

TEST_F(SessionEndTest, ASignalIgnoredWhenTheProgramStartedStaysIgnored)
{
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &before);
    {
        ProgramRun run; // as under nohup
        run.load(true);
        ::raise(SIGHUP);
        EXPECT_FALSE(eventually([&] { return run.forms.ended(); }, 200));
    }
    ::sigaction(SIGHUP, &before, nullptr);
}

// A second signal while the first is handled, and one after the end, change nothing: the
// settings are saved once, the program ends once, and lives to end by itself.
TEST_F(SessionEndTest, MoreSignalsWhileTheFirstIsHandledChangeNothing)
{
    ProgramRun run;
    run.load(true);
    run.notes.in_main_unload = [] {
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        QCoreApplication::processEvents();
    };
    ::raise(SIGTERM);
    ASSERT_TRUE(run.ended());
    ::raise(SIGINT);
    EXPECT_FALSE(eventually([&] { return run.notes.log.size() > every_window_once.size(); }, 200));
    EXPECT_EQ(run.notes.log, every_window_once);
}

// A handler that waits in a message box is let go on as if the box were answered; the windows
// unload after it returns.
TEST_F(SessionEndTest, ASignalDuringAMessageBoxAnswersItAndTheWindowsGoAfterTheHandler)
{
    ProgramRun run;
    run.forms.set_message_box_hook({}); // a real, modal box
    run.load(true);
    run.forms["Main"].on("Ask_Click", [&] {
        run.forms.MsgBox("Сохранить?", vbQuestion, "Вопрос");
        run.notes.note("answered");
    });
    QTimer::singleShot(100, [] { ::raise(SIGTERM); });
    bool left_open = false;
    QTimer::singleShot(3000, [&] { // the test fails, but ends
        if (QWidget* box = QApplication::activeModalWidget()) {
            left_open = true;
            box->close();
        }
    });
    run.forms["Main"].raise("Ask_Click");
    EXPECT_FALSE(left_open);
    ASSERT_TRUE(run.ended());
    Log expected {"answered"};
    expected.insert(expected.end(), every_window_once.begin(), every_window_once.end());
    EXPECT_EQ(run.notes.log, expected);
}

// The handler under way runs to its end before the windows go, as for any input, but the
// network no longer holds it: the download under way gives no handle at once, whatever had
// come of it, and so does every later one, which asks the server nothing. Once the program
// run is over, downloads work again.
TEST_F(SessionEndTest, TheEndGivesUpTheHandlersDownloadsAndTheWindowsGoAfterIt)
{
    test::LocalHttpServer server;
    std::atomic<int> asked {0};
    const auto stalls_after = [&](std::function<void()> end) {
        return [&, end](const httplib::Request&, httplib::Response& res) {
            ++asked;
            res.set_chunked_content_provider("image/gif", [&, end](size_t, httplib::DataSink& sink) {
                sink.write("GIF89a", 6); // headers and part of a body
                end();
                server.wait_until_released();
                return false;
            });
        };
    };
    // The session manager speaks through a socket, read on the windows' thread as Qt reads it.
    int manager[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, manager), 0);
    QSocketNotifier manager_says(manager[0], QSocketNotifier::Read);
    QObject::connect(&manager_says, &QSocketNotifier::activated, [&] {
        char die;
        if (::read(manager[0], &die, 1) == 1)
            session_manager_dies();
    });
    server.routes().Get("/signalled", stalls_after([] { ::kill(::getpid(), SIGTERM); }));
    server.routes().Get("/dies", stalls_after([&] { [[maybe_unused]] auto sent = ::write(manager[1], "d", 1); }));
    server.routes().Get("/later", stalls_after([] {}));
    server.start();
    struct Row {
        const char* what;
        const char* first; // the download the end comes in, if any
        std::function<void(Forms&)> before; // in the handler, before it fetches
    };
    const Row rows[] = {
        {"SIGTERM during a download", "/signalled", [](Forms&) {}},
        {"the session manager's die during a download", "/dies", [](Forms&) {}},
        {"the session manager's die while a message box waits", nullptr,
         [](Forms& forms) {
             QTimer::singleShot(50, [] { session_manager_dies(); });
             forms.MsgBox("Сохранить?", vbQuestion, "Вопрос");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        asked = 0;
        {
            ProgramRun run;
            run.forms.set_message_box_hook({}); // a real, modal box
            run.load(true);
            std::vector<std::chrono::steady_clock::duration> took;
            run.forms["Main"].on("Fetch_Click", [&] {
                row.before(run.forms);
                run.notes.inside = true;
                const HINTERNET internet = InternetOpenA("Mozilla/4.0", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
                for (const char* path : {row.first, "/later", "/later"}) {
                    if (!path)
                        continue;
                    const auto start = std::chrono::steady_clock::now();
                    const HINTERNET file = InternetOpenUrlA(internet, server.url(path).c_str(), nullptr, 0, 0, 0);
                    took.push_back(std::chrono::steady_clock::now() - start);
                    EXPECT_EQ(file, 0u) << path;
                    InternetCloseHandle(file);
                }
                InternetCloseHandle(internet);
                run.notes.inside = false;
                run.notes.note("downloaded");
            });
            run.forms["Main"].raise("Fetch_Click");
            ASSERT_TRUE(run.ended());
            Log expected {"downloaded"};
            expected.insert(expected.end(), every_window_once.begin(), every_window_once.end());
            EXPECT_EQ(run.notes.log, expected);
            EXPECT_EQ(asked, row.first ? 1 : 0) << "only the download under way reached the server";
            for (const auto& each : took)
                EXPECT_LT(each, 2s);
        }
        EXPECT_FALSE(http_abandoned());
    }
    ::close(manager[0]);
    ::close(manager[1]);
}

// Qt says what it has to say through its message handler, the X server's loss among it; only a
// message that comes once the connection is broken, on the windows' thread, is the loss.
TEST(DisplayLossWatchTest, OnlyAMessageAfterTheConnectionBrokeUnloadsTheWindows)
{
    static std::vector<std::string>* passed_on = nullptr;
    std::vector<std::string> seen;
    passed_on = &seen;
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            passed_on->push_back(text.toStdString());
        });
    std::atomic<bool> broken {false};
    int lost = 0;
    {
        const DisplayLossWatch watch([&] { return broken.load(); }, [&] { ++lost; });
        qWarning("QXcbConnection: XCB error: 3 (BadWindow)"); // ordinary, on a healthy connection
        qDebug("a debug line");
        EXPECT_EQ(lost, 0);
        broken = true;
        std::thread([] { qWarning("from another thread"); }).join();
        EXPECT_EQ(lost, 0);
        qWarning("The X11 connection broke");
        qWarning("and once more");
        EXPECT_EQ(lost, 1);
    }
    qWarning("after the watch");
    EXPECT_EQ(lost, 1);
    qInstallMessageHandler(before);
    passed_on = nullptr;
    EXPECT_EQ(seen.size(), 6u) << "every message goes on to the handler that was there before";
}

} // namespace
