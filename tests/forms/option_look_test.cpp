// An option button looks the same whatever its back colour: a white disc in a sunken ring of
// the 3D colours, the dot of a chosen one in the window text colour, all of the classic table;
// the back colour fills only around it. Every pixel of a 17 x 17 option is checked.

#include "platform/forms/forms.h"

#include "platform/forms/form_widget.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using namespace platform;
using namespace platform::forms;

// As the userbar window has its options: 255 twips square, a light blue back colour.
constexpr const char* window_text = R"(
form Options
    ClientWidth = 1500
    ClientHeight = 1500
    option Option1
        Left = 120
        Top = 120
        Width = 255
        Height = 255
        BackColor = 0x00FF8080
    end
    option Option2
        Left = 600
        Top = 120
        Width = 255
        Height = 255
        BackColor = 0x00FF8080
    end
end
)";

// The indicator at (1, 2), a row a string: 's' shadow, 'h' highlight, 'd' dark shadow, 'l' 3D
// light, 'w' the disc, 'o' the dot (the disc's colour while not chosen), '.' the back colour.
constexpr std::array<const char*, 12> indicator = {
    "....ssss....", "..ssddddss..", ".sddwwwwddh.", ".sdwwwwwwlh.", "sdwwwoowwwlh", "sdwwoooowwlh",
    "sdwwoooowwlh", "sdwwwoowwwlh", ".sdwwwwwwlh.", ".sdlwwwwllh.", "..hhllllhh..", "....hhhh....",
};
constexpr QPoint indicator_at(1, 2);

constexpr QRgb back = qRgb(0x80, 0x80, 0xFF), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
constexpr QRgb face = qRgb(212, 208, 200), shadow = qRgb(128, 128, 128), dark = qRgb(64, 64, 64);

struct Look {
    const char* what;
    bool chosen;
    bool enabled;
    bool focused;
    QRgb disc;
    QRgb dot;
};

// What the option should show at (x, y).
QRgb expected(const Look& look, int x, int y)
{
    // The focus mark: every other pixel of the outline one pixel around the indicator.
    const QRect mark(indicator_at - QPoint(1, 1), QSize(14, 14));
    const bool on_mark = mark.contains(x, y) && (x == mark.left() || x == mark.right() || y == mark.top() ||
                                                 y == mark.bottom());
    if (look.focused && on_mark && (x + y) % 2 == 0)
        return black;
    const QPoint at = QPoint(x, y) - indicator_at;
    if (at.x() < 0 || at.y() < 0 || at.x() >= 12 || at.y() >= 12)
        return back;
    switch (indicator[size_t(at.y())][at.x()]) {
    case 's': return shadow;
    case 'h': return white;
    case 'd': return dark;
    case 'l': return face;
    case 'w': return look.disc;
    case 'o': return look.chosen ? look.dot : look.disc;
    default: return back;
    }
}

std::string picture(const QImage& image)
{
    std::string rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            rows += QString::asprintf(" %06x", image.pixel(x, y) & 0xFFFFFF).toStdString();
        rows += "\n";
    }
    return rows;
}

TEST(OptionLook, TheIndicatorIsTheClassicOneOnAnyBackColour)
{
    const Look looks[] = {
        {"not chosen", false, true, false, white, black},
        {"chosen", true, true, false, white, black},
        {"chosen, with the focus", true, true, true, white, black},
        {"not chosen, disabled", false, false, false, face, shadow},
        {"chosen, disabled", true, false, false, face, shadow},
    };
    Forms forms;
    forms.add("Options", parse_window_definition(window_text), nullptr);
    Form& form = forms["Options"];
    form.Show();
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        form.option("Option1").set_Value(look.chosen);
        form.option("Option2").set_Value(!look.chosen);
        QWidget* widget = form.option("Option1").widget();
        widget->setEnabled(look.enabled);
        form.option("Option2").widget()->setFocus();
        if (look.focused) {
            form.widget()->activateWindow();
            QApplication::setActiveWindow(form.widget());
            widget->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(widget->hasFocus());
        }
        const QImage image = widget->grab().toImage();
        ASSERT_EQ(image.size(), QSize(17, 17));
        int wrong = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 17; ++x)
                wrong += (image.pixel(x, y) & 0xFFFFFF) != (expected(look, x, y) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0) << picture(image);
    }
    forms.collect();
}

// The whole box is the button: a click at its corners, beside the indicator, chooses it as one
// on the disc does.
TEST(OptionLook, AClickAnywhereOnTheBoxChoosesIt)
{
    Forms forms;
    forms.add("Options", parse_window_definition(window_text), nullptr);
    Form& form = forms["Options"];
    form.Show();
    const QPoint points[] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}, {14, 8}, {7, 8}};
    for (const QPoint at : points) {
        SCOPED_TRACE(testing::Message() << "at " << at.x() << "," << at.y());
        form.option("Option2").set_Value(true);
        QTest::mouseClick(form.option("Option1").widget(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(form.option("Option1").Value());
    }
    forms.collect();
}

} // namespace
