/*
 * Checks the registered program's windows by driving them through a Forms collection. The fixture
 * registers every window definition, swaps message boxes for a hook that records each prompt and
 * answers 1, and sets `ended` when the main window unloads. Each test loads windows by indexing
 * them by name, then works their controls, timers, menus or signals and checks captions, icons,
 * button settings, saved registry values and which windows remain loaded. Settings go to a
 * sandboxed registry, and `collect()` runs before the fixture's members are destroyed.
 */
#include "app/cregister.h"
#include "app/main_window.h"
#include "app/program.h"
#include "button/ww.h"
#include "platform/forms/form_widget.h"
#include "platform/forms/session_end.h"
#include "tests/services/registry_sandbox.h"
#include "tests/support/eventually.h"

#include <QApplication>
#include <QIcon>
#include <QString>
#include <gtest/gtest.h>

#include <csignal>
#include <set>

namespace {

using platform::forms::Form;
using platform::forms::Forms;

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest()
    {
        app::register_program(forms);
        // Every box is answered with 1 at once, so a modal prompt never waits for a user, and its
        // text is kept in `messages`.
        forms.set_message_box_hook([this](const std::string& prompt, int, const std::string&) {
            messages.push_back(prompt);
            return 1;
        });
        forms.set_on_main_unloaded([this] { ended = true; });
    }
    ~ProgramTest() override
    {
        // Runs in the destructor body, before any member is destroyed, while the registry sandbox
        // and `forms` both still exist.
        forms.collect();
    }
    // Declared before `forms`, so it is destroyed after it, and anything written while the windows
    // are torn down still lands in the sandbox.
    test_support::RegistrySandbox registry; // the main window reads and writes settings
    Forms forms;
    std::vector<std::string> messages;
    bool ended = false;
};

TEST_F(ProgramTest, EveryWindowLoadsFromItsDefinition)
{
    // Indexing by name loads the window from its definition, so `is_loaded` right after shows that
    // the load held.
    for (const char* name : {"Form8", "Form1", "Form2", "Form3", "Form4", "Form5", "Form6", "Form7"}) {
        EXPECT_NO_THROW(forms[name]) << name;
        EXPECT_TRUE(forms.is_loaded(name)) << name;
    }
}

// Qt keeps the pictures it makes of a window icon by the icon's identity: a window opened and
// closed all day shows the icon of its first opening, or each opening leaves its own behind.
TEST_F(ProgramTest, AWindowOpenedAgainShowsTheIconOfItsFirstOpening)
{
    for (const char* name : {"Form2", "Form3", "Form4", "Form5", "Form6", "Form7"}) {
        SCOPED_TRACE(name);
        std::set<qint64> icons;
        // Each opening unloads and collects the window, so the next `forms[name]` builds a new
        // one. Three equal cache keys mean every opening shared one icon.
        for (int opening = 0; opening < 3; ++opening) {
            Form& form = forms[name];
            form.Show();
            ASSERT_FALSE(form.widget()->windowIcon().isNull());
            icons.insert(form.widget()->windowIcon().cacheKey());
            form.Unload();
            forms.collect();
        }
        EXPECT_EQ(icons.size(), 1u);
    }
}

TEST_F(ProgramTest, SplashShowsTheVersionAndHandsOverOnce)
{
    Form& splash = forms["Form8"];
    splash.Show();
    EXPECT_EQ(splash.label("lblVersion").Caption(), "Версия 2.0.0");
    EXPECT_FALSE(forms.is_loaded("Form1"));
    // The timer is ticked by hand rather than by an event loop. One tick must show `Form1` and
    // unload the splash.
    splash.timer("Timer1").tick();
    EXPECT_TRUE(forms["Form1"].Visible());
    EXPECT_FALSE(forms.is_loaded("Form8"));
}

TEST_F(ProgramTest, ASecondTickDuringTheHandOverChangesNothing)
{
    // The main window's load runs a modal box, during which the splash timer ticks again.
    forms.add("Form1", app::embedded_definition("Form1"), [this](Form& form) {
        // Keeps the usual main-window code but adds a load handler that raises a modal box, so the
        // nested tick happens while `Form1` is loading.
        auto code = std::make_unique<app::MainWindow>(form);
        form.on("Form_Load", [this] { forms.MsgBox("notice", 64, ""); });
        return code;
    });
    int nested_ticks = 0;
    // Replaces the fixture's hook. It ticks the splash again only while the splash is still
    // loaded, and the count of 1 shows that this happened exactly once.
    forms.set_message_box_hook([&](const std::string&, int, const std::string&) {
        if (forms.is_loaded("Form8")) {
            ++nested_ticks;
            forms["Form8"].timer("Timer1").tick();
        }
        return 1;
    });
    forms["Form8"].Show();
    forms["Form8"].timer("Timer1").tick();
    EXPECT_EQ(nested_ticks, 1);
    EXPECT_TRUE(forms["Form1"].Visible());
    EXPECT_FALSE(forms.is_loaded("Form8"));
}

TEST_F(ProgramTest, TheCaptionFollowsTheSiteBoxUntrimmed)
{
    Form& main = forms["Form1"];
    // The cases are a plain name, empty text, text with spaces at both ends that must be kept, and
    // `&` and `#`, which must come through unchanged after the fixed prefix.
    for (const std::string site : {"example.org", "", "  два пробела  ", "a&b#c"}) {
        main.text("Text1").set_Text(site);
        EXPECT_EQ(main.Caption(), "Работаем с сайтом: " + site);
    }
}

TEST_F(ProgramTest, AClickInTheSiteBoxSelectsItAll)
{
    Form& main = forms["Form1"];
    main.text("Text1").set_Text("сайт.рф");
    main.text("Text1").set_SelStart(2);
    main.text("Text1").set_SelLength(1);
    main.raise("Text1_Click");
    EXPECT_EQ(main.text("Text1").SelStart(), 0);
    // "сайт.рф" is 7 characters but 13 bytes in UTF-8: six two-byte Cyrillic letters and one dot.
    EXPECT_EQ(main.text("Text1").SelLength(), 7); // characters, not bytes
}

TEST_F(ProgramTest, EachWayOutUnloadsTheMainWindowAndEndsTheProgram)
{
    // The three ways out are the exit menu, a click on button `ww6`, and closing the main widget
    // directly.
    const std::function<void(Form&)> ways[] = {
        [](Form& main) { main.menu("exit").click(); },
        [](Form& main) { main.custom<button::ww>("ww6").UserControl.raise_Click(); },
        [](Form& main) { main.widget()->close(); },
    };
    for (const auto& way_out : ways) {
        // Each way gets its own `Forms` with the same registration, so one ending does not leave
        // the next without windows.
        Forms run; // a new run of the program
        app::register_program(run);
        run.set_message_box_hook([](const std::string&, int, const std::string&) { return 1; });
        bool run_ended = false;
        run.set_on_main_unloaded([&] { run_ended = true; });
        run["Form1"].Show();
        run["Form2"].Hide(); // a hidden window does not keep the program alive
        way_out(run["Form1"]);
        EXPECT_TRUE(run_ended);
        EXPECT_FALSE(run.is_loaded("Form1"));
        EXPECT_FALSE(run.is_loaded("Form2"));
        // After the end, `Show` must not load the window again.
        run["Form2"].Show(); // nothing brings a window back
        EXPECT_FALSE(run.is_loaded("Form2"));
        run.collect();
    }
}

// A logout unloads the windows with their handlers: the main window keeps the site, the
// search window the engine, both as typed and never saved before.
TEST_F(ProgramTest, ALogoutSavesTheSiteAndTheEngineAsTyped)
{
    // Hooks this `forms` to session-end signals, so the SIGTERM raised below unloads the windows
    // with their handlers.
    const platform::forms::SessionEnd session_end(forms);
    forms["Form1"].Show();
    forms["Form7"].Show();
    forms["Form1"].text("Text1").set_Text("typed-before-logout.example");
    forms["Form7"].combo("Combo1").set_Text("typed engine");
    ::raise(SIGTERM);
    // The end arrives asynchronously, so the flag is polled until the main window has unloaded.
    ASSERT_TRUE(test_support::eventually([&] { return ended; }));
    const std::string section = "\\Software\\Velmora\\Settings";
    // The default "none" would show that nothing was saved. The expected values are the exact
    // typed text.
    app::CRegister reg;
    EXPECT_EQ(reg.REGGetSetting(platform::HKEY_LOCAL_MACHINE, section, "Site", "none"), "typed-before-logout.example");
    EXPECT_EQ(reg.REGGetSetting(platform::HKEY_LOCAL_MACHINE, section, "Poisk", "none"), "typed engine");
    EXPECT_FALSE(forms.is_loaded("Form1"));
    EXPECT_FALSE(forms.is_loaded("Form7"));
}

// The buttons read their saved sets from the definitions.
TEST_F(ProgramTest, ButtonsTakeTheirSavedSets)
{
    struct Row {
        const char* form;
        const char* name;
        int width, height; // pixels
        const char* caption;
        bool enabled;
        bool glyph;
        int16_t weight;
    };
    const Row rows[] = {
        {"Form1", "ww1", 161, 25, "Узнать", true, false, 700},
        {"Form1", "ww2", 150, 25, "Получить код", false, false, 700},
        {"Form1", "ww3", 161, 25, "Скриншот сайта", true, false, 700},
        {"Form1", "ww4", 25, 25, "", true, true, 400},
        {"Form1", "ww9", 33, 25, "", true, true, 400},
        {"Form2", "ww1", 25, 25, "", true, true, 400},
        {"Form5", "ww1", 25, 25, "", true, true, 400},
        {"Form6", "ww1", 25, 25, "", true, true, 400},
        {"Form7", "ww1", 41, 65, "OK", true, false, 700},
    };
    for (const auto& row : rows) {
        auto& b = forms[row.form].custom<button::ww>(row.name);
        const std::string where = std::string(row.form) + "." + row.name;
        EXPECT_EQ(b.UserControl.pixel_width(), row.width) << where;
        EXPECT_EQ(b.UserControl.pixel_height(), row.height) << where;
        EXPECT_EQ(b.get_Caption(), row.caption) << where;
        EXPECT_EQ(b.get_Enabled(), row.enabled) << where;
        EXPECT_EQ(b.get_Picture() != nullptr, row.glyph) << where;
        EXPECT_EQ(b.get_ButtonStyle(), 7) << where;
        EXPECT_EQ(b.get_Font()->name, "Tahoma") << where;
        EXPECT_EQ(b.get_Font()->weight, row.weight) << where;
        EXPECT_EQ(b.get_MousePointer(), 99) << where;
        ASSERT_NE(b.get_MouseIcon(), nullptr) << where;
        EXPECT_EQ(b.get_BorderColor(), row.enabled ? 0x8F8F8Eu : 0xB5B2ADu) << where;
        // The control reached through the form and the button report the same native window
        // handle.
        EXPECT_EQ(forms[row.form].user_control(row.name).hWnd(), platform::HWND(b.hWnd())) << where; // one window
    }
}

} // namespace
