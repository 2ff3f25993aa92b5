// The desktop's end of the session: a logout unloads every loaded window with its handlers and
// ends the program, after the handler under way, a download's included.

#include "platform/forms/session_end.h"

#include "platform/forms/forms.h"
#include "platform/services/http.h"
#include "tests/support/eventually.h"
#include "tests/support/http_server.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// What a logout brings: the signals, or the session manager's request to save before it ends
// the session.
TEST(SessionEndTest, EachWayALogoutComesUnloadsEveryWindowWithItsHandlersAndEndsTheProgram)
{
    const auto session_manager_asks = [] {
        auto* manager = qApp->findChild<QSessionManager*>();
        ASSERT_NE(manager, nullptr);
        emit qApp->commitDataRequest(*manager);
    };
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
        {"the session manager", session_manager_asks, true, every_window_once},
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

TEST(SessionEndTest, ASignalIgnoredWhenTheProgramStartedStaysIgnored)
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
TEST(SessionEndTest, MoreSignalsWhileTheFirstIsHandledChangeNothing)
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
TEST(SessionEndTest, ASignalDuringAMessageBoxAnswersItAndTheWindowsGoAfterTheHandler)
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

// The handler that fetches runs to its end first, as for any input: the signal that came
// meanwhile is read only afterwards.
TEST(SessionEndTest, ASignalDuringADownloadWaitsForTheHandlerThatFetches)
{
    test::LocalHttpServer server;
    server.routes().Get("/stalled", [&](const httplib::Request&, httplib::Response& res) {
        ::kill(::getpid(), SIGTERM);
        server.wait_until_released(400ms);
        res.set_content("late", "text/plain");
    });
    server.start();
    ProgramRun run;
    run.load(true);
    run.forms["Main"].on("Fetch_Click", [&] {
        run.notes.inside = true;
        const HINTERNET internet = InternetOpenA("Mozilla/4.0", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        const HINTERNET file = InternetOpenUrlA(internet, server.url("/stalled").c_str(), nullptr, 0, 0, 0);
        EXPECT_NE(file, 0u);
        InternetCloseHandle(file);
        InternetCloseHandle(internet);
        run.notes.inside = false;
        run.notes.note("downloaded");
    });
    run.forms["Main"].raise("Fetch_Click");
    ASSERT_TRUE(run.ended());
    Log expected {"downloaded"};
    expected.insert(expected.end(), every_window_once.begin(), every_window_once.end());
    EXPECT_EQ(run.notes.log, expected);
}

} // namespace
