// The arrow keys in a group of option buttons move the focus to the group's next or previous
// option by tab place, coming round at the ends, and choose the option they land on with its
// Click, whether one was chosen before or none was. Options the user cannot reach (disabled,
// or placed outside the client area) are passed by, and so are the other controls.

#include "platform/forms/forms.h"

#include "platform/forms/form_widget.h"

#include "tests/support/eventually.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform;
using namespace platform::forms;

// As the IP button window has them, in a column and without captions; a text box between
// two of them in the tab order, Option3 defined before Option2, Option4 disabled and Option5
// outside the client area.
constexpr const char* window_text = R"(
form Options
    ClientWidth = 3000
    ClientHeight = 3000
    option Option1
        Left = 120
        Top = 480
        Width = 255
        Height = 255
        TabIndex = 0
    end
    textbox Text1
        Left = 600
        Top = 480
        Width = 1200
        Height = 300
        TabIndex = 1
    end
    option Option3
        Left = 120
        Top = 1680
        Width = 255
        Height = 255
        TabIndex = 3
    end
    option Option2
        Left = 120
        Top = 1080
        Width = 255
        Height = 255
        TabIndex = 2
    end
    option Option4
        Left = 120
        Top = 2280
        Width = 255
        Height = 255
        TabIndex = 4
        Enabled = false
    end
    option Option5
        Left = 5880
        Top = 480
        Width = 255
        Height = 255
        TabIndex = 5
    end
end
)";

class OptionKeys : public ::testing::Test {
protected:
    OptionKeys()
    {
        forms.add("Options", parse_window_definition(window_text), nullptr);
        for (const char* name : {"Option1", "Option2", "Option3", "Option4", "Option5"})
            form().on(std::string(name) + "_Click", [this, name] { clicked.emplace_back(name); });
    }
    ~OptionKeys() override { forms.collect(); }

    Form& form() { return forms["Options"]; }
    std::string focused()
    {
        for (const auto& control : form().controls())
            if (control->widget() && control->widget() == QApplication::focusWidget())
                return control->Name();
        return "(none)";
    }
    std::string chosen()
    {
        std::string names;
        for (const char* name : {"Option1", "Option2", "Option3", "Option4", "Option5"})
            if (form().option(name).Value())
                names += name;
        return names.empty() ? "(none)" : names;
    }

    Forms forms;
    std::vector<std::string> clicked; // the options whose Click ran, in order
};

TEST_F(OptionKeys, AnArrowChoosesTheOptionItMovesTo)
{
    struct Case {
        const char* what;
        const char* chosen_before; // nullptr: none
        const char* focused_before;
        Qt::Key key;
        const char* lands_on;
    };
    const Case cases[] = {
        {"none chosen, Down", nullptr, "Option1", Qt::Key_Down, "Option2"},
        {"none chosen, Right", nullptr, "Option1", Qt::Key_Right, "Option2"},
        {"none chosen, Up from the last", nullptr, "Option3", Qt::Key_Up, "Option2"},
        {"chosen, Down", "Option2", "Option2", Qt::Key_Down, "Option3"},
        {"chosen, Left", "Option2", "Option2", Qt::Key_Left, "Option1"},
        {"Down from the last comes round", "Option3", "Option3", Qt::Key_Down, "Option1"},
        {"Up from the first comes round", nullptr, "Option1", Qt::Key_Up, "Option3"},
        {"onto the chosen one", "Option3", "Option2", Qt::Key_Down, "Option3"},
    };
    form().Show();
    form().widget()->activateWindow();
    ASSERT_TRUE(test_support::eventually([this] { return QApplication::activeWindow() == form().widget(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"Option1", "Option2", "Option3", "Option4", "Option5"})
            form().option(name).set_Value(c.chosen_before && std::string(name) == c.chosen_before);
        form().option(c.focused_before).widget()->setFocus(Qt::OtherFocusReason);
        clicked.clear();
        QTest::keyClick(QGuiApplication::focusWindow(), c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(focused(), c.lands_on);
        EXPECT_EQ(chosen(), c.lands_on);
        EXPECT_EQ(clicked, std::vector<std::string> {c.lands_on});
    }
}

} // namespace
