/*
 * Tests for the forms registry. Windows are registered by name from definition text, with an
 * optional factory for their code, and are loaded the first time anything reads them. The fixture
 * gives Main a LoggingCode that pushes each handler's name into the shared `log`, and gives Other
 * no code at all. Most tests act on the forms and then compare `log` with the expected run of
 * handlers. The message-box tests answer the modal box from a QTimer whose timeouts run inside the
 * box's own event loop.
 */
#include "platform/forms/forms.h"

#include "platform/errors.h"
#include "platform/forms/form_widget.h"
#include "tests/support/eventually.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;
using namespace platform::forms;

// Text1 starts as "start", which is how the reload test recognises a fresh load. Option1 starts
// chosen. The tests fire Timer1 by hand through tick(). The "-" caption is what makes sep1 a
// separator.
constexpr const char* window_text = R"(
form Main
    Caption = "Main"
    ClientWidth = 3000
    ClientHeight = 2000
    textbox Text1
        Left = 120
        Top = 120
        Width = 2000
        Height = 300
        Text = "start"
    end
    textbox Text2
        Left = 120
        Top = 600
        Width = 2000
        Height = 900
        MultiLine = true
        ScrollBars = 2
    end
    label Label1
        Caption = "label"
    end
    option Option1
        Caption = "one"
        Value = true
    end
    option Option2
        Caption = "two"
    end
    timer Timer1
        Interval = 0
    end
    menu file
        Caption = "File"
        menu open
            Caption = "Open"
        end
        menu sep1
            Caption = "-"
        end
        menu quit
            Caption = "Quit"
        end
    end
end
)";

// A window's code that logs every handler it has.
class LoggingCode final : public FormCode {
public:
    LoggingCode(Form& form, std::vector<std::string>& log) : m_log(log)
    {
        // Only these names get handlers, so events of other controls, such as Label1 or Text2,
        // never reach the log.
        for (const char* name : {"Form_Load", "Text1_Change", "Text1_Click", "Option1_Click", "Option2_Click",
                                 "Timer1_Timer", "open_Click", "quit_Click"})
            form.on(name, [this, name] { m_log.push_back(name); });
        // The handler logs first and then copies `cancel_next` into `cancel`. A nonzero value
        // makes Unload return false and leaves the window loaded.
        form.on_unload([this](int16_t& cancel) {
            m_log.push_back("Form_Unload");
            cancel = cancel_next;
        });
    }
    // This is static, so it outlives each test. The fixture sets it back to 0 so that a cancel
    // from one test cannot leak into the next.
    static inline int16_t cancel_next = 0;

private:
    // The log belongs to the fixture, which must outlive every LoggingCode it creates.
    std::vector<std::string>& m_log;
};

class FormsTest : public ::testing::Test {
protected:
    FormsTest()
    {
        LoggingCode::cancel_next = 0;
        // Main gets its code from this factory, while Other gets none (nullptr), so Other has no
        // handlers.
        forms.add("Main", parse_window_definition(window_text),
                  [this](Form& form) { return std::make_unique<LoggingCode>(form, log); });
        forms.add("Other", parse_window_definition("form Other\nend\n"), nullptr);
    }
    Forms forms;
    std::vector<std::string> log;
};

TEST_F(FormsTest, AControlReadLoadsTheWindowOnceAndRunsItsLoad)
{
    EXPECT_FALSE(forms.is_loaded("Main"));
    // Reading a control loads the window, but the window stays hidden.
    EXPECT_EQ(forms["Main"].text("Text1").Text(), "start");
    EXPECT_TRUE(forms.is_loaded("Main"));
    EXPECT_FALSE(forms["Main"].Visible());
    // A second read does not load the window again, so only one Form_Load is logged.
    forms["Main"].label("Label1");
    EXPECT_EQ(log, std::vector<std::string> {"Form_Load"});
}

TEST_F(FormsTest, UnloadThenUseReloadsFromTheDefinition)
{
    forms["Main"].text("Text1").set_Text("changed");
    // This drops the Form_Load of the first load, so only the unload and the reload remain in the
    // log.
    log.clear();
    EXPECT_TRUE(forms["Main"].Unload());
    EXPECT_FALSE(forms.is_loaded("Main"));
    EXPECT_EQ(forms["Main"].text("Text1").Text(), "start");
    // Unload logs Form_Unload. The next read loads the window afresh from its definition, logs
    // Form_Load, and the "changed" text is gone.
    EXPECT_EQ(log, (std::vector<std::string> {"Form_Unload", "Form_Load"}));
    forms.collect();
}

TEST_F(FormsTest, AWindowReadsItsDefinitionOnlyWhenItLoads)
{
    int reads = 0;
    // Each call counts one read of the definition, so the test can check when reads happen.
    forms.add("Lazy", Forms::DefinitionSource([&reads] {
                  ++reads;
                  return parse_window_definition("form Lazy\n    label Label1\n        Caption = \"read\"\n    end\nend\n");
              }),
              nullptr);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(forms["Lazy"].label("Label1").Caption(), "read");
    forms["Lazy"].label("Label1");
    EXPECT_EQ(reads, 1);
    ASSERT_TRUE(forms["Lazy"].Unload());
    // Merely indexing an unloaded window loads it, which is the second read.
    forms["Lazy"];
    EXPECT_EQ(reads, 2);
    forms.collect();

    // An exception from the source comes out of forms[] as the same DefinitionError, and the
    // window stays unloaded.
    forms.add("Unreadable", Forms::DefinitionSource([]() -> WindowDefinition { throw DefinitionError("damaged"); }),
              nullptr);
    EXPECT_THROW(forms["Unreadable"], DefinitionError);
    EXPECT_FALSE(forms.is_loaded("Unreadable"));
}

TEST_F(FormsTest, UnloadCanBeCancelled)
{
    forms["Main"].Show();
    LoggingCode::cancel_next = 1;
    EXPECT_FALSE(forms["Main"].Unload());
    EXPECT_TRUE(forms.is_loaded("Main"));
    EXPECT_TRUE(forms["Main"].Visible());
}

TEST_F(FormsTest, AssigningTextRaisesChange)
{
    auto& box = forms["Main"].text("Text1");
    log.clear();
    // Every assignment raises Change, including the assignment of an empty string.
    box.set_Text("other");
    box.set_Text("");
    EXPECT_EQ(log, (std::vector<std::string> {"Text1_Change", "Text1_Change"}));
}

TEST_F(FormsTest, SelTextInsertsAtTheCaretOrReplacesTheSelection)
{
    auto& box = forms["Main"].text("Text1");
    box.set_Text("abcdef");
    // The caret is at 2 in "abcdef", so inserting "XY" gives "abXYcdef" with the caret at 4.
    box.set_SelStart(2);
    box.set_SelText("XY");
    EXPECT_EQ(box.Text(), "abXYcdef");
    EXPECT_EQ(box.SelStart(), 4); // the caret follows the new text
    box.set_SelStart(0);
    box.set_SelLength(3);
    EXPECT_EQ(box.SelText(), "abX");
    // Here "abX" is selected, so it is replaced by one character, giving "ЖYcdef".
    box.set_SelText("Ж");
    EXPECT_EQ(box.Text(), "ЖYcdef");

    auto& memo = forms["Main"].text("Text2");
    // On a multi-line box, the text with its odd line ends still begins with "line", and the
    // second insert lands after it.
    memo.set_SelText("line\r\r\n");
    memo.set_SelText("next");
    EXPECT_NE(memo.Text().find("next"), std::string::npos);
    EXPECT_EQ(memo.Text().find("line"), 0u);
}

TEST_F(FormsTest, SelectionPastTheEndStopsAtTheEnd)
{
    auto& box = forms["Main"].text("Text1");
    box.set_Text("Сайт");
    box.set_SelStart(0);
    // The text is 4 characters long, so a length of 100 is cut to 4, and a start of 99 is cut to
    // the end, 4.
    box.set_SelLength(100);
    EXPECT_EQ(box.SelLength(), 4); // characters, not bytes
    box.set_SelStart(99);
    EXPECT_EQ(box.SelStart(), 4);
}

TEST_F(FormsTest, OptionButtonsOfAWindowAreOneGroup)
{
    Form& main = forms["Main"];
    EXPECT_TRUE(main.option("Option1").Value());
    log.clear();
    // Choosing Option2 clears Option1 and raises only Option2's Click.
    main.option("Option2").set_Value(true);
    EXPECT_FALSE(main.option("Option1").Value());
    EXPECT_EQ(log, std::vector<std::string> {"Option2_Click"});
}

// A left click in the middle of a widget, as the user makes it.
void click_on(QWidget* widget)
{
    // The centre is in the widget's own coordinates. sendEvent delivers the events at once,
    // without going through the window system.
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

TEST_F(FormsTest, EveryUserClickOnAnOptionCountsOnce)
{
    Form& main = forms["Main"];
    main.Show();
    log.clear();
    click_on(main.option("Option2").widget());
    click_on(main.option("Option2").widget()); // already chosen: still a click
    click_on(main.option("Option1").widget());
    EXPECT_EQ(log, (std::vector<std::string> {"Option2_Click", "Option2_Click", "Option1_Click"}));
}

TEST_F(FormsTest, MenusTimersAndClicksReachTheirHandlersByName)
{
    Form& main = forms["Main"];
    log.clear();
    // click() and tick() run the named handlers directly. The separator and the caption are only
    // read, so they log nothing.
    main.menu("open").click();
    main.timer("Timer1").tick();
    EXPECT_TRUE(main.menu("sep1").is_separator());
    EXPECT_EQ(main.menu("quit").Caption(), "Quit");
    EXPECT_EQ(log, (std::vector<std::string> {"open_Click", "Timer1_Timer"}));
}

TEST_F(FormsTest, UnknownNamesAreRunTimeErrors)
{
    // The three cases are an unknown window, a label's name asked for as a text box, and a control
    // that does not exist.
    EXPECT_THROW(forms["Nowhere"], RuntimeError);
    EXPECT_THROW(forms["Main"].text("Label1"), RuntimeError);
    EXPECT_THROW(forms["Main"].label("Nothing"), RuntimeError);
}

TEST_F(FormsTest, MessageBoxesGoThroughTheHookWithTheirFlags)
{
    std::vector<std::tuple<std::string, int, std::string>> shown;
    // The hook takes the place of the box, and its return value of 1 stands as the user's answer.
    forms.set_message_box_hook([&](const std::string& prompt, int flags, const std::string& title) {
        shown.emplace_back(prompt, flags, title);
        return 1;
    });
    forms.MsgBox("Введите адрес сайта", vbCritical, "");
    forms.MsgBox("help", vbQuestion | vbMsgBoxSetForeground, "Помощь");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(std::get<1>(shown[0]), vbCritical);
    EXPECT_EQ(std::get<2>(shown[0]), "Velmora"); // the application's title by default
    EXPECT_EQ(std::get<1>(shown[1]), vbQuestion | vbMsgBoxSetForeground);
}

TEST_F(FormsTest, MessageBoxFlagsChooseTheIcon)
{
    struct Row {
        int flags;
        QMessageBox::Icon icon;
    };
    const Row rows[] = {
        {vbCritical, QMessageBox::Critical},
        {vbQuestion | vbMsgBoxSetForeground, QMessageBox::Question},
        {vbInformation | vbMsgBoxSetForeground, QMessageBox::Information},
        {0, QMessageBox::NoIcon},
    };
    for (const auto& row : rows) {
        QMessageBox::Icon seen = QMessageBox::NoIcon;
        QString title;
        // Answer the modal box from inside its own loop, as a user would.
        QTimer answer;
        // MsgBox blocks in the box's modal loop, so these timeouts run inside it. A tick that
        // comes before the box is up does nothing and waits for the next one. Accepting the box is
        // what lets MsgBox return.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->icon();
                title = box->windowTitle();
                box->accept();
            }
        });
        answer.start(10);
        forms.MsgBox("prompt", row.flags, "Заголовок");
        // vbMsgBoxSetForeground does not change the icon, and flags of 0 give no icon.
        EXPECT_EQ(seen, row.icon) << row.flags;
        EXPECT_EQ(title, QString::fromUtf8("Заголовок"));
    }
}

TEST_F(FormsTest, WhenTheMainWindowGoesEveryWindowGoesAndNoneComesBack)
{
    bool ended = false;
    // Once Main is the main window, its unload runs the callback, unloads every other window, and
    // keeps later uses such as Show from loading Main again.
    forms.set_main("Main");
    forms.set_on_main_unloaded([&] { ended = true; });
    forms["Other"].Show();
    forms["Main"].Show();
    forms["Main"].Unload();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(forms.is_loaded("Other"));
    forms["Main"].Show();
    EXPECT_FALSE(forms.is_loaded("Main"));
    QApplication::processEvents();
}

TEST_F(FormsTest, ABadDefinitionIsReportedNotShown)
{
    // The unknown control kind "gadget" parses without complaint here. The DefinitionError is
    // raised only when the window loads.
    forms.add("Broken", parse_window_definition("form Broken\n  gadget G1\n  end\nend\n"), nullptr);
    EXPECT_THROW(forms["Broken"], DefinitionError);
}

// Qt shows a disabled widget's tooltip; a disabled control gets no mouse, so it shows none.
TEST_F(FormsTest, OnlyAnEnabledControlShowsItsTip)
{
    forms.add("Tips", parse_window_definition(R"(
form Tips
    textbox Open
        Width = 1500
        Height = 300
        ToolTipText = "open"
    end
    textbox Shut
        Top = 600
        Width = 1500
        Height = 300
        Enabled = false
        ToolTipText = "shut"
    end
end
)"),
              nullptr);
    Form& form = forms["Tips"];
    form.Show();
    for (const auto& [name, shown] : {std::pair {"Open", "open"}, std::pair {"Shut", ""}}) {
        SCOPED_TRACE(name);
        QWidget* box = form.text(name).widget();
        // This hides any tip left by the previous pass and waits until it is gone, so isVisible
        // reflects only the event sent below.
        QToolTip::hideText(); // a moment later
        ASSERT_TRUE(test_support::eventually([] { return !QToolTip::isVisible(); }));
        // The help event stands in for the mouse resting at (5, 5) over the box.
        QHelpEvent rested(QEvent::ToolTip, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &rested);
        // For Shut, the expected "" means no tip is shown.
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string(), shown);
    }
    QToolTip::hideText();
    forms.collect();
}

} // namespace
