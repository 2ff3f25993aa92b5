// Where the keys go when a window leaves the screen, and when the menu bar's keyboard mode
// ends: the control that had the focus gets them again, with its focus events in order.

#include "platform/forms/forms.h"

#include "platform/forms/form_widget.h"

#include "tests/support/eventually.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform;
using namespace platform::forms;

constexpr const char* main_text = R"(
form Main
    Caption = "Main"
    ClientWidth = 4500
    ClientHeight = 2400
    textbox Site
        Left = 120
        Top = 120
        Width = 2000
        Height = 300
        TabIndex = 0
    end
    label Label1
        Left = 120
        Top = 1800
        Width = 2000
        Height = 300
        Caption = "label"
    end
    keys Key1
        Left = 120
        Top = 600
        TabIndex = 1
    end
    keys Key2
        Left = 1200
        Top = 600
        TabIndex = 2
    end
    menu file
        Caption = "File"
        menu more
            Caption = "More"
            menu deeper
                Caption = "Deeper"
            end
        end
        menu quit
            Caption = "Quit"
        end
    end
end
)";

std::string other_text(const char* name)
{
    return std::string("form ") + name + "\n    Caption = \"" + name +
           "\"\n    ClientWidth = 3000\n    ClientHeight = 1500\n    textbox Text1\n        Left = 120\n"
           "        Top = 120\n        Width = 2000\n        Height = 300\n    end\nend\n";
}

// A custom control that logs its focus and key events by its name.
struct KeyLog final : UserControlHandlers {
    KeyLog(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void UserControl_GotFocus() override { log.push_back(name + " got"); }
    void UserControl_LostFocus() override { log.push_back(name + " lost"); }
    void UserControl_KeyDown(int16_t& code, int16_t&) override { log.push_back(name + " down " + std::to_string(code)); }
    void UserControl_KeyUp(int16_t& code, int16_t&) override { log.push_back(name + " up " + std::to_string(code)); }
    std::string name;
    std::vector<std::string>& log;
    platform::UserControl UserControl;
};

class FocusTest : public ::testing::Test {
protected:
    FocusTest()
    {
        forms.add_control_kind("keys", [this](Form&, const ControlDefinition& d, platform::UserControl*& host) {
            auto control = std::make_unique<KeyLog>(d.name, log);
            control->UserControl.set_handlers(control.get());
            control->UserControl.set_Width(900);
            control->UserControl.set_Height(375);
            host = &control->UserControl;
            return control;
        });
        forms.add("Main", parse_window_definition(main_text), nullptr);
        for (const char* name : {"Other", "Third"})
            forms.add(name, parse_window_definition(other_text(name)), nullptr);
    }
    ~FocusTest() override
    {
        for (const char* name : {"Third", "Other", "Main"})
            if (forms.is_loaded(name))
                forms[name].Unload();
        forms.collect();
    }

    QWidget* widget_of(const char* window, const char* control)
    {
        for (const auto& c : forms[window].controls())
            if (c->Name() == control)
                return c->widget();
        return nullptr;
    }
    // Shown and made active, as the user's click on it would.
    void activate(const char* window)
    {
        forms[window].Show();
        QWidget* widget = forms[window].widget();
        ASSERT_TRUE(test_support::eventually([widget] { return QApplication::activeWindow() == widget; })) << window;
    }
    // A key pressed and released where the window system sends the keys now, the modifiers'
    // keys down around it.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWindow* target = QGuiApplication::focusWindow();
        ASSERT_NE(target, nullptr) << "no window takes the keys";
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }
    void click(QWidget* widget, QPoint at = {4, 4})
    {
        QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                          widget->mapTo(widget->window(), at));
        QCoreApplication::processEvents();
    }
    // The log from here on.
    std::vector<std::string> take_log() { return std::exchange(log, {}); }

    Forms forms;
    std::vector<std::string> log;
};

// The close box, Unload and Hide of the active window hand the activation to the window that
// was active before it, whose focused control takes the keys again; a window that goes while
// another is active leaves the activation where it is.
TEST_F(FocusTest, TheWindowActiveBeforeTakesOverWhenTheActiveOneGoes)
{
    struct Way {
        const char* name;
        void (*leave)(Form&);
    };
    const Way ways[] = {
        {"close box", [](Form& form) { form.widget()->close(); }},
        {"Unload", [](Form& form) { form.Unload(); }},
        {"Hide", [](Form& form) { form.Hide(); }},
    };
    const auto active = [this](const char* window) {
        return test_support::eventually([&] { return QApplication::activeWindow() == forms[window].widget(); });
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        activate("Main");
        widget_of("Main", "Key1")->setFocus();
        activate("Other");
        activate("Third");
        way.leave(forms["Third"]);
        EXPECT_TRUE(active("Other"));
        take_log();
        way.leave(forms["Other"]);
        EXPECT_TRUE(active("Main"));
        key(Qt::Key_A);
        EXPECT_EQ(take_log(), (std::vector<std::string> {"Key1 got", "Key1 down 65", "Key1 up 65"}));

        forms["Other"].Show();
        activate("Main");
        way.leave(forms["Other"]);
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activeWindow(), forms["Main"].widget());
    }
}

// Another program's window active since the window to hand to was: the window that goes
// leaves the activation to the window manager, which knows what is on top now. Only the
// program's own windows in between, or the one to hand to active again, and it takes over.
TEST_F(FocusTest, AnotherProgramActiveSinceLeavesTheActivationToTheWindowManager)
{
    struct Case {
        const char* name;
        std::vector<const char*> active; // in turn; "-" another program's window
        const char* after;               // the window active once Other goes, or none
    };
    const Case cases[] = {
        {"another program between", {"Main", "-", "Other"}, nullptr},
        {"another program, then Other again", {"Main", "Other", "-", "Other"}, nullptr},
        {"another program, then Main again", {"Main", "-", "Main", "Other"}, "Main"},
        {"the program's windows alone", {"Main", "Third", "Other"}, "Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* window : c.active) {
            if (std::string(window) != "-") {
                activate(window);
                continue;
            }
            QWindowSystemInterface::handleWindowActivated(nullptr, Qt::ActiveWindowFocusReason);
            ASSERT_TRUE(test_support::eventually([] { return !QApplication::activeWindow(); }));
        }
        if (forms.is_loaded("Third"))
            forms["Third"].Unload();
        forms["Other"].Unload();
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activeWindow(), c.after ? forms[c.after].widget() : nullptr);
    }
}

// A message box answered by the user leaves the activation with the window that was active
// before it.
TEST_F(FocusTest, TheWindowActiveBeforeAMessageBoxTakesItBack)
{
    activate("Main");
    activate("Other");
    TextBox& box = forms["Other"].text("Text1");
    box.set_Text("");
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() && QApplication::activeWindow() == QApplication::activeModalWidget())
            key(Qt::Key_Return);
    });
    answer.start(10);
    forms.MsgBox("prompt", vbInformation, "");
    answer.stop();
    EXPECT_TRUE(test_support::eventually([this] { return QApplication::activeWindow() == forms["Other"].widget(); }));
    key(Qt::Key_X);
    EXPECT_EQ(box.Text(), "x");
}

class KeyboardModeTest : public FocusTest {
protected:
    // A way out of the menu bar's keyboard mode, and the focus events it gives the control that
    // had the focus before the mode.
    struct WayOut {
        const char* name;
        std::function<void()> leave;
        std::vector<std::string> focus_events;
    };
    std::vector<WayOut> ways_out()
    {
        return {
            {"Escape", [this] { key(Qt::Key_Escape); }, {}},
            {"a click on a label", [this] { click(widget_of("Main", "Label1")); }, {}},
            {"a click beside the bar's items", [this] { click(&bar(), QPoint(bar().width() - 10, 5)); }, {}},
            {"another window active and back", [this] { away_and_back(); }, {"lost", "got"}},
            {"F10 in a dropped menu", [this] { in_menu({Qt::Key_Down}, Qt::Key_F10); }, {}},
            {"Alt in a dropped menu", [this] { in_menu({Qt::Key_Down}, Qt::Key_Alt); }, {}},
            {"F10 in a submenu", [this] { in_menu({Qt::Key_Down, Qt::Key_Right}, Qt::Key_F10); }, {}},
            {"Alt in a submenu", [this] { in_menu({Qt::Key_Down, Qt::Key_Right}, Qt::Key_Alt); }, {}},
        };
    }
    void away_and_back()
    {
        activate("Other");
        activate("Main");
    }
    // A menu opened from the highlighted item by `keys`, then `way` pressed there.
    void in_menu(std::initializer_list<Qt::Key> keys, Qt::Key way)
    {
        for (Qt::Key opening : keys)
            key(opening);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "no menu open";
        key(way);
    }

    QMenuBar& bar() { return *forms["Main"].widget()->menu_bar(); }
    // A key for the main window once its menus have closed. Under X11 the window had the keys
    // all along; offscreen leaves them with no window once a popup that had them closes.
    void key_to_main(Qt::Key key)
    {
        QTest::keyClick(forms["Main"].widget()->windowHandle(), key);
        QCoreApplication::processEvents();
    }
    void focus(const char* control)
    {
        QWidget* widget = widget_of("Main", control);
        widget->setFocus();
        ASSERT_TRUE(test_support::eventually([widget] { return widget->hasFocus(); })) << control;
    }
    void enter(Qt::Key start)
    {
        key(start);
        ASSERT_TRUE(bar().activeAction()) << "no keyboard mode";
    }
    void leave(const WayOut& way)
    {
        way.leave();
        EXPECT_FALSE(bar().activeAction()) << "still in keyboard mode";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu is still open";
    }
};

// F10 or a lone Alt, then any way out: the custom control that had the focus gets the release
// of the key it got the press of, the focus events the way gives (no stray KeyUp of the
// Escape the bar took), and the keys again.
TEST_F(KeyboardModeTest, TheControlThatHadTheFocusGetsTheKeysBack)
{
    activate("Main");
    for (const auto& [start, code] : {std::pair {Qt::Key_F10, "121"}, std::pair {Qt::Key_Alt, "18"}}) {
        for (const WayOut& way : ways_out()) {
            SCOPED_TRACE(std::string(code) + ", " + way.name);
            focus("Key1");
            take_log();
            enter(start);
            leave(way);
            key(Qt::Key_A);
            std::vector<std::string> expected = {"Key1 down " + std::string(code), "Key1 up " + std::string(code)};
            for (const std::string& event : way.focus_events)
                expected.push_back("Key1 " + event);
            expected.insert(expected.end(), {"Key1 down 65", "Key1 up 65"});
            EXPECT_EQ(take_log(), expected);
        }
    }
}

// Only a plain F10 starts the mode: with Shift, Ctrl or Alt down it is the control's key like
// any other, and the bar stays as it was.
TEST_F(KeyboardModeTest, F10WithAModifierDownIsTheControlsKey)
{
    activate("Main");
    const std::pair<Qt::KeyboardModifier, std::string> modifiers[] = {
        {Qt::ShiftModifier, "16"}, {Qt::ControlModifier, "17"}, {Qt::AltModifier, "18"}};
    for (const auto& [modifier, code] : modifiers) {
        SCOPED_TRACE(code);
        focus("Key1");
        take_log();
        key(Qt::Key_F10, modifier);
        EXPECT_FALSE(bar().activeAction()) << "in keyboard mode";
        EXPECT_EQ(take_log(), (std::vector<std::string> {"Key1 down " + code, "Key1 down 121", "Key1 up 121",
                                                         "Key1 up " + code}));
        EXPECT_TRUE(widget_of("Main", "Key1")->hasFocus());
    }
}

// The same for a text box: what is typed after the mode lands in it.
TEST_F(KeyboardModeTest, TheTextBoxThatHadTheFocusTypesAgain)
{
    activate("Main");
    TextBox& site = forms["Main"].text("Site");
    for (const WayOut& way : ways_out()) {
        SCOPED_TRACE(way.name);
        site.set_Text("");
        focus("Site");
        enter(Qt::Key_F10);
        leave(way);
        key(Qt::Key_X);
        EXPECT_EQ(site.Text(), "x");
    }
}

// Out of the mode by a click on another custom control: the old one loses the focus before
// the new one gets it, as when the focus moves without the bar.
TEST_F(KeyboardModeTest, AClickOnAnotherControlTakesTheFocusBeforeGivingIt)
{
    activate("Main");
    focus("Key1");
    enter(Qt::Key_F10);
    take_log();
    click(widget_of("Main", "Key2"));
    EXPECT_EQ(take_log(), (std::vector<std::string> {"Key1 lost", "Key2 got"}));
    EXPECT_FALSE(bar().activeAction());
}

// F10 and Alt close a menu dropped by a click as well, its open submenu with it, and the keys
// go to the control that has the focus.
TEST_F(KeyboardModeTest, F10OrAltClosesEveryMenuDroppedByAClick)
{
    activate("Main");
    TextBox& site = forms["Main"].text("Site");
    for (const auto& [way, name] : {std::pair {Qt::Key_F10, "F10"}, std::pair {Qt::Key_Alt, "Alt"}}) {
        for (const bool submenu : {false, true}) {
            SCOPED_TRACE(std::string(name) + (submenu ? " in a submenu" : ""));
            site.set_Text("");
            focus("Site");
            click(&bar(), bar().actionGeometry(bar().actions().first()).center());
            ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "no menu dropped";
            if (submenu) {
                key(Qt::Key_Down);
                key(Qt::Key_Right);
            }
            key(way);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu is still open";
            EXPECT_FALSE(bar().activeAction());
            key_to_main(Qt::Key_X);
            EXPECT_EQ(site.Text(), "x");
        }
    }
}

// F10 and Alt close a text box's menu as they close the bar's, in a window with a menu bar or
// without one, and the box types again; the bar stays as it was.
TEST_F(KeyboardModeTest, F10OrAltClosesATextBoxsMenu)
{
    for (const char* window : {"Main", "Other"}) {
        TextBox& box = forms[window].text(std::string(window) == "Main" ? "Site" : "Text1");
        // To the window, which hands a key on to its open menu (offscreen leaves the keys with no
        // window once a menu that had them closes).
        const auto press = [this, window](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(forms[window].widget()->windowHandle(), key, modifiers);
            QCoreApplication::processEvents();
        };
        for (const auto& [way, name] : {std::pair {Qt::Key_F10, "F10"}, std::pair {Qt::Key_Alt, "Alt"}}) {
            SCOPED_TRACE(std::string(name) + " in " + window);
            activate(window);
            box.set_Text("");
            box.widget()->setFocus();
            ASSERT_TRUE(test_support::eventually([&box] { return box.widget()->hasFocus(); }));
            press(Qt::Key_F10, Qt::ShiftModifier);
            ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "no menu open";
            press(way);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu is still open";
            EXPECT_FALSE(bar().activeAction());
            press(Qt::Key_X);
            EXPECT_EQ(box.Text(), "x");
        }
    }
}

// The window system taking the focus from the window ends the mode at once, menus and all,
// though Qt hears of no deactivation when the focus comes straight back. A keyboard grab, as
// a menu makes when it drops, is no loss, nor is a report of where the pointer is.
TEST_F(KeyboardModeTest, AnyLossOfTheWindowSystemsFocusEndsTheMode)
{
    struct Case {
        const char* name;
        uint8_t mode;
        uint8_t detail;
        bool another_window; // the report is of another window of the program
        bool ends;
    };
    const Case cases[] = {
        {"another program's window focused", XCB_NOTIFY_MODE_NORMAL, XCB_NOTIFY_DETAIL_NONLINEAR, false, true},
        {"the frame around the window focused", XCB_NOTIFY_MODE_NORMAL, XCB_NOTIFY_DETAIL_ANCESTOR, false, true},
        {"the focus moved while a grab lasts", XCB_NOTIFY_MODE_WHILE_GRABBED, XCB_NOTIFY_DETAIL_NONLINEAR, false, true},
        {"a keyboard grab", XCB_NOTIFY_MODE_GRAB, XCB_NOTIFY_DETAIL_NONLINEAR, false, false},
        {"a window inside focused", XCB_NOTIFY_MODE_NORMAL, XCB_NOTIFY_DETAIL_INFERIOR, false, false},
        {"where the pointer is", XCB_NOTIFY_MODE_NORMAL, XCB_NOTIFY_DETAIL_POINTER, false, false},
        {"another window's loss", XCB_NOTIFY_MODE_NORMAL, XCB_NOTIFY_DETAIL_NONLINEAR, true, false},
    };
    TextBox& site = forms["Main"].text("Site");
    for (const Case& c : cases) {
        for (const bool menu : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (menu ? ", a menu dropped" : ""));
            activate("Main");
            site.set_Text("");
            focus("Site");
            enter(Qt::Key_F10);
            if (menu)
                key(Qt::Key_Down);
            xcb_focus_out_event_t lost {};
            lost.response_type = XCB_FOCUS_OUT;
            lost.detail = c.detail;
            lost.mode = c.mode;
            lost.event = xcb_window_t(forms[c.another_window ? "Other" : "Main"].widget()->winId());
            qintptr result = 0;
            QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &lost, &result);
            const bool open = QApplication::activePopupWidget() != nullptr;
            EXPECT_EQ(!bar().activeAction() && !open, c.ends);
            EXPECT_EQ(open, menu && !c.ends);
            for (int escapes = 0; escapes < 2 && bar().activeAction(); ++escapes)
                key_to_main(Qt::Key_Escape);
            key_to_main(Qt::Key_X);
            EXPECT_EQ(site.Text(), "x");
        }
    }
}

} // namespace
