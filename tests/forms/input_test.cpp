// What the user's mouse and keyboard do to the standard controls: clicks, the engine-box
// kind of combo box, the tab order, pastes and drops, and the texts Qt draws itself.

#include "platform/forms/forms.h"

#include "platform/forms/form_widget.h"

#include "tests/support/eventually.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace platform::forms;

constexpr const char* window_text = R"(
form Input
    Caption = "Input"
    ClientWidth = 4500
    ClientHeight = 3300
    textbox Text1
        Left = 120
        Top = 120
        Width = 2000
        Height = 300
        TabIndex = 3
        Text = "one two three"
    end
    textbox Text2
        Left = 120
        Top = 600
        Width = 3000
        Height = 900
        TabIndex = 0
        MultiLine = true
        ScrollBars = 2
        Text = "first line of code\r\r\nsecond line of code\r\r\n"
    end
    label Label1
        Left = 2400
        Top = 120
        Width = 1200
        Height = 300
        TabIndex = 5
        Caption = "label"
    end
    image Image1
        Left = 3300
        Top = 1600
        Width = 600
        Height = 600
    end
    combo Combo1
        Left = 120
        Top = 1600
        Width = 2000
        Height = 315
        TabIndex = 1
        Text = "Поисковик"
        Item = "Yahoo!"
        Item = "Google"
    end
    option Option1
        Left = 120
        Top = 2100
        Width = 1500
        Height = 255
        TabIndex = 4
        Caption = "one"
    end
    option Option2
        Left = 120
        Top = 2400
        Width = 1500
        Height = 255
        TabIndex = 6
        Caption = "two"
    end
    textbox Text3
        Left = 6000
        Top = 120
        Width = 1215
        Height = 285
        TabIndex = 2
        Text = "outside the client area"
    end
    textbox Text4
        Left = 2400
        Top = 2700
        Width = 1200
        Height = 300
        TabIndex = 7
        Enabled = false
    end
    plain Button1
        Left = 3300
        Top = 120
        TabIndex = 8
        Enabled = false
    end
    textbox Text5
        Left = 6000
        Top = 600
        Width = 1215
        Height = 285
        TabIndex = 9
        MaxLength = 5
    end
end
)";

// A custom control that only has a host.
struct PlainControl final : UserControlHandlers {
    platform::UserControl UserControl;
};

// Counts each Click; the text boxes' handlers select all, as the program's result boxes do.
class InputTest : public ::testing::Test {
protected:
    InputTest()
    {
        forms.add_control_kind("plain", [](Form&, const ControlDefinition& d, platform::UserControl*& host) {
            auto control = std::make_unique<PlainControl>();
            control->UserControl.set_Width(300);
            control->UserControl.set_Height(300);
            control->UserControl.set_Enabled(d.boolean("Enabled", true));
            host = &control->UserControl;
            return control;
        });
        forms.add("Input", parse_window_definition(window_text), nullptr);
        for (const char* name : {"Text1", "Text2", "Label1", "Image1"})
            form().on(std::string(name) + "_Click", [this, name] {
                ++clicks[name];
                if (name[0] == 'T')
                    select_all(form().text(name));
            });
    }
    ~InputTest() override
    {
        forms.collect();
    }

    Form& form() { return forms["Input"]; }
    Control& control(const std::string& name)
    {
        for (const auto& control : form().controls())
            if (control->Name() == name)
                return *control;
        throw std::out_of_range(name);
    }
    // The control that has the focus, or holds the widget that has it.
    std::string focused()
    {
        const QWidget* widget = QApplication::focusWidget();
        for (const auto& control : form().controls())
            if (widget && control->widget() && (control->widget() == widget || control->widget()->isAncestorOf(widget)))
                return control->Name();
        return "(none)";
    }
    static void select_all(TextBox& box)
    {
        box.set_SelStart(0);
        box.set_SelLength(int32_t(QString::fromStdString(box.Text()).size()));
    }
    // The window shown and active, as the user meets it.
    void show()
    {
        form().Show();
        form().widget()->activateWindow();
        ASSERT_TRUE(test_support::eventually([this] { return QApplication::activeWindow() == static_cast<QWidget*>(form().widget()); }));
    }

    Forms forms;
    std::map<std::string, int> clicks;
};

// Where a control takes its mouse events.
QWidget* mouse_target(Control& control)
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control.widget()))
        return memo->viewport();
    return control.widget();
}

void mouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// What a hand does with the mouse over a control, as Qt delivers it.
enum class Gesture { LeftClick, RightClick, MiddleClick, DragAway, DoubleClick, ReleaseOnly };

void perform(Gesture gesture, QWidget* widget, QPoint at)
{
    const QPoint away(widget->width() + 20, at.y());
    switch (gesture) {
    case Gesture::LeftClick:
        mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, at);
        mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, at);
        break;
    case Gesture::RightClick:
        mouse(widget, QEvent::MouseButtonPress, Qt::RightButton, at);
        mouse(widget, QEvent::MouseButtonRelease, Qt::RightButton, at);
        break;
    case Gesture::MiddleClick:
        mouse(widget, QEvent::MouseButtonPress, Qt::MiddleButton, at);
        mouse(widget, QEvent::MouseButtonRelease, Qt::MiddleButton, at);
        break;
    case Gesture::DragAway: // pressed over the control, released past its right edge
        mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, at);
        mouse(widget, QEvent::MouseMove, Qt::NoButton, away);
        mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, away);
        break;
    case Gesture::DoubleClick: // the second press comes as the double-click
        mouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, at);
        mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, at);
        mouse(widget, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
        mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, at);
        break;
    case Gesture::ReleaseOnly: // the press went to another control
        mouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, at);
        break;
    }
}

TEST_F(InputTest, ClickIsTheLeftButtonPressedAndReleasedOverTheControl)
{
    struct Row {
        const char* gesture_name;
        Gesture gesture;
        int label_clicks;
        int text_box_clicks; // a text box counts each click of a double-click
    };
    const Row rows[] = {
        {"left click", Gesture::LeftClick, 1, 1},
        {"right click", Gesture::RightClick, 0, 0},
        {"middle click", Gesture::MiddleClick, 0, 0},
        {"press, drag away, release", Gesture::DragAway, 0, 0},
        {"double-click", Gesture::DoubleClick, 1, 2},
        {"a release alone", Gesture::ReleaseOnly, 0, 0},
    };
    show();
    for (const Row& row : rows) {
        for (const char* name : {"Label1", "Image1", "Text1", "Text2"}) {
            SCOPED_TRACE(std::string(row.gesture_name) + " on " + name);
            clicks.clear();
            perform(row.gesture, mouse_target(control(name)), QPoint(8, 8));
            // The right button's menu, where a box opens one.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            EXPECT_EQ(clicks[name], name[0] == 'T' ? row.text_box_clicks : row.label_clicks);
        }
    }
}

// A click inside the selection, and the quick second click of a double-click, are Qt's
// to handle first (a caret, a word); the Click handler's select-all must still stand.
TEST_F(InputTest, WhatAClickHandlerSelectsStaysSelectedAfterEveryClick)
{
    const std::pair<const char*, std::vector<Gesture>> rows[] = {
        {"clicks", {Gesture::LeftClick, Gesture::LeftClick, Gesture::LeftClick}},
        {"double-clicks", {Gesture::DoubleClick, Gesture::LeftClick, Gesture::DoubleClick}},
    };
    show();
    for (const char* name : {"Text1", "Text2"}) {
        for (const auto& [kind, gestures] : rows) {
            TextBox& box = form().text(name);
            const std::string text = box.Text();
            const int32_t length = int32_t(QString::fromStdString(text).size());
            box.set_SelStart(4); // a caret somewhere in the text, as the user left it
            for (size_t i = 0; i < gestures.size(); ++i) {
                SCOPED_TRACE(std::string(name) + ", " + kind + " " + std::to_string(i + 1));
                perform(gestures[i], mouse_target(box), QPoint(8, 8));
                EXPECT_EQ(box.SelStart(), 0);
                EXPECT_EQ(box.SelLength(), length);
            }
            // What the next get-code run does: the new text takes the place of all of it.
            box.set_SelText("new");
            EXPECT_EQ(box.Text(), "new") << name << ", " << kind;
            box.set_Text(text);
        }
    }
}

void key(QWidget* widget, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void type(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        key(widget, c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()), QString(c));
}

// The engine box: the text stays as typed, letter case and all, and Enter adds nothing.
TEST_F(InputTest, AComboBoxKeepsWhatIsTypedAndItsListStaysAsDefined)
{
    const char* typed[] = {"g", "Yahoo", "yahoo!", "Yahoo!", "GOOGLE", "Google "};
    show();
    ComboBox& combo = form().combo("Combo1");
    auto* widget = static_cast<QComboBox*>(combo.widget());
    widget->setFocus();
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        combo.set_Text("");
        type(QApplication::focusWidget(), QString::fromUtf8(text));
        EXPECT_EQ(combo.Text(), text);
        key(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(combo.Text(), text);
        ASSERT_EQ(widget->count(), 2);
        EXPECT_EQ(widget->itemText(0), QStringLiteral("Yahoo!"));
        EXPECT_EQ(widget->itemText(1), QStringLiteral("Google"));
    }
}

// Tab and Shift+Tab go by tab place, not by the definition's order: past a control outside
// the client area, past disabled ones (a custom control disabled by its own properties
// included) until they are enabled, and into a group of option buttons at its chosen one
// only.
TEST_F(InputTest, TabFollowsTheTabPlaces)
{
    form().option("Option2").set_Value(true);
    show();
    auto walk = [this](int steps, bool forward) {
        std::vector<std::string> seen;
        for (int i = 0; i < steps; ++i) {
            key(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab, {},
                forward ? Qt::NoModifier : Qt::ShiftModifier);
            seen.push_back(focused());
        }
        return seen;
    };
    // The first shown window's focus: the lowest place that takes it.
    EXPECT_EQ(focused(), "Text2");
    EXPECT_EQ(walk(4, true), (std::vector<std::string> {"Combo1", "Text1", "Option2", "Text2"}));
    EXPECT_EQ(walk(4, false), (std::vector<std::string> {"Option2", "Text1", "Combo1", "Text2"}));

    form().text("Text4").widget()->setEnabled(true);
    form().user_control("Button1").host().set_Enabled(true);
    form().option("Option1").set_Value(true);
    EXPECT_EQ(walk(6, true), (std::vector<std::string> {"Combo1", "Text1", "Option1", "Text4", "Button1", "Text2"}));
}

bool is_russian(const QString& text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

// A right click's menu in a one-line and in a multi-line box speaks Russian.
TEST_F(InputTest, TheMenusQtDrawsForTextBoxesAreRussian)
{
    show();
    for (const char* name : {"Text1", "Text2"}) {
        SCOPED_TRACE(name);
        QWidget* target = mouse_target(form().text(name));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(8, 8), target->mapToGlobal(QPoint(8, 8)));
        QApplication::sendEvent(target, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        int items = 0;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            ++items;
            EXPECT_TRUE(is_russian(action->text())) << action->text().toStdString();
        }
        EXPECT_GE(items, 6); // undo, redo, cut, copy, paste, delete, select all
        menu->close();
    }
}

// The ways a text comes into a box from elsewhere, each through the clipboard or a drag's data.
enum class Paste { CtrlV, ShiftInsert, Menu, Drop };

// False for a drop the box refused.
bool paste(Paste way, QLineEdit* edit, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    switch (way) {
    case Paste::CtrlV:
        key(edit, Qt::Key_V, {}, Qt::ControlModifier);
        break;
    case Paste::ShiftInsert:
        key(edit, Qt::Key_Insert, {}, Qt::ShiftModifier);
        break;
    case Paste::Menu: {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(edit, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu";
            return false;
        }
        for (QAction* action : menu->actions())
            if (action->text().section(u'\t', 0, 0) == QLineEdit::tr("&Paste"))
                action->trigger();
        menu->close();
        break;
    }
    case Paste::Drop: { // at the box's right end, past its text; a drop goes where the drag entered
        QMimeData data;
        data.setText(text);
        const QPoint at(edit->width() - 2, 4);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        // Of several lines the box takes one: the source must keep them all.
        if (drop.isAccepted() && (text.contains(u'\n') || text.contains(u'\r'))) {
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        }
        return drop.isAccepted();
    }
    }
    return true;
}

QLineEdit* edit_of(Control& control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control.widget()))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(control.widget());
}

// A one-line box, and the engine box's edit field, keep what comes in up to its first line
// break: a line copied from a terminal brings its newline. The box changes once, to that.
TEST_F(InputTest, AOneLineBoxTakesWhatComesInUpToItsFirstLineBreak)
{
    const std::pair<const char*, Paste> ways[] = {
        {"Ctrl+V", Paste::CtrlV},
        {"Shift+Insert", Paste::ShiftInsert},
        {"the menu's paste", Paste::Menu},
        {"a drop", Paste::Drop},
    };
    const std::pair<QString, QString> texts[] = {
        {"first.example\nsecond.example\n", "first.example"},
        {"one\r\ntwo", "one"},
        {"one\rtwo", "one"},
        {"\nafter a break", ""},
        {"сайт.рф, no break", "сайт.рф, no break"},
    };
    std::vector<std::string> changes;
    form().on("Text1_Change", [&] { changes.push_back(form().text("Text1").Text()); });
    show();
    for (const auto& [way_name, way] : ways) {
        for (const auto& [text, expected] : texts) {
            SCOPED_TRACE(std::string(way_name) + ": " + text.toStdString());
            form().text("Text1").set_Text("");
            form().combo("Combo1").set_Text("");
            changes.clear();
            const bool taken = paste(way, edit_of(control("Text1")), text);
            EXPECT_EQ(taken, way != Paste::Drop || !expected.isEmpty()) << "a drop that brings nothing is refused";
            EXPECT_EQ(form().text("Text1").Text(), expected.toStdString());
            EXPECT_EQ(changes, expected.isEmpty() ? std::vector<std::string> {}
                                                  : std::vector<std::string> {expected.toStdString()});
            paste(way, edit_of(control("Combo1")), text);
            EXPECT_EQ(form().combo("Combo1").Text(), expected.toStdString());
        }
    }
    form().on("Text1_Change", {});
}

// A box holds any length unless its definition sets a maximum, which holds against typing and
// pasting alike.
TEST_F(InputTest, ABoxHoldsAnyLengthUnlessItsDefinitionSetsAMaximum)
{
    show();
    TextBox& box = form().text("Text1");
    box.set_Text(std::string(100000, 's'));
    EXPECT_EQ(box.Text().size(), 100000u);
    box.set_Text("");
    paste(Paste::CtrlV, edit_of(box), QString(50000, u'p'));
    key(edit_of(box), Qt::Key_End);
    type(edit_of(box), "x");
    EXPECT_EQ(box.Text(), std::string(50000, 'p') + "x");

    TextBox& limited = form().text("Text5");
    type(edit_of(limited), "abcdefg");
    EXPECT_EQ(limited.Text(), "abcde");
    limited.set_Text("");
    paste(Paste::CtrlV, edit_of(limited), "1234567");
    EXPECT_EQ(limited.Text(), "12345");
}

// A one-line box, a multi-line one and the engine box, by name: the widget the keys come to
// (the engine box hands them on to its edit field), the widget that edits, and the text.
struct Box {
    Box(Form& form, const std::string& name)
        : combo(name == "Combo1"), keys(combo ? form.combo(name).widget() : form.text(name).widget()),
          edit(combo ? edit_of(form.combo(name)) : keys), form(form), name(name)
    {
    }
    std::string text() const { return combo ? form.combo(name).Text() : form.text(name).Text(); }
    void set_text(const std::string& text) const
    {
        if (combo)
            form.combo(name).set_Text(text);
        else
            form.text(name).set_Text(text);
    }
    bool combo;
    QWidget* keys;
    QWidget* edit;
    Form& form;
    std::string name;
};

// Alt with a character is the menu bar's, which has no mnemonic for it: it types nothing into
// a box or the engine box's edit field. Ctrl+Alt stands for AltGr, and AltGr's own characters
// come without Alt: both type.
TEST_F(InputTest, AltWithACharacterTypesNothing)
{
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        const char* typed;
    };
    const Row rows[] = {
        {"Alt+F", Qt::Key_F, Qt::AltModifier, "f", ""},
        {"Alt+Shift+F", Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier, "F", ""},
        {"Alt+5", Qt::Key_5, Qt::AltModifier, "5", ""},
        {"Alt with a comma", Qt::Key_Comma, Qt::AltModifier, ",", ""},
        {"Alt with a Cyrillic letter", 0x424, Qt::AltModifier, "ф", ""},
        {"Alt+Enter", Qt::Key_Return, Qt::AltModifier, "\r", ""},
        {"Ctrl+Alt+Q, AltGr's at sign", Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@", "@"},
        {"AltGr's euro sign", 0x20AC, Qt::NoModifier, "€", "€"},
    };
    show();
    for (const char* name : {"Text1", "Text2", "Combo1"}) {
        const Box box(form(), name);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " in " + name);
            box.set_text("");
            key(box.keys, row.key, row.text, row.modifiers);
            EXPECT_EQ(box.text(), row.typed);
        }
    }
}

// Shift+F10 opens a box's own menu where the Menu key opens it: at the caret, wherever the
// caret is.
TEST_F(InputTest, ShiftF10OpensABoxsMenuAtItsCaret)
{
    show();
    form().text("Text2").set_SelStart(30); // on the second line
    form().text("Text1").set_SelStart(8);
    form().combo("Combo1").set_Text("Поисковик");
    edit_of(form().combo("Combo1"))->setCursorPosition(5);
    for (const char* name : {"Text1", "Text2", "Combo1"}) {
        SCOPED_TRACE(name);
        const Box box(form(), name);
        box.keys->setFocus();
        const QRect caret = box.edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        ASSERT_GT(caret.left(), 8) << "the caret at the box's start proves nothing";
        key(box.keys, Qt::Key_F10, {}, Qt::ShiftModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu";
        // Within a pixel or two: the multi-line box's menu comes one pixel on.
        const QRect at_caret = QRect(box.edit->mapToGlobal(caret.topLeft()), caret.size()).adjusted(-2, -2, 2, 2);
        EXPECT_TRUE(at_caret.contains(menu->pos())) << "the menu at " << menu->pos().x() << "," << menu->pos().y();
        EXPECT_GE(menu->actions().size(), 6);
        menu->close();
    }
}

} // namespace
