// An option button looks as the platform draws one, whatever its back colour: each pixel of a
// 17 x 17 option in every look a user can give it is the one the platform's own glyph and
// focus mark put there (tests/forms/fixtures/option-looks), each colour by its role in the
// classic table; the back colour shows only where those leave the pixel alone.

#include "platform/forms/forms.h"

#include "platform/forms/form_widget.h"
#include "tests/forms/classic_look.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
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

constexpr QRgb back = 0x8080FF;

class OptionLook : public ::testing::Test {
protected:
    OptionLook()
    {
        forms.add("Options", parse_window_definition(window_text), nullptr);
        form().Show();
        form().widget()->activateWindow();
        QApplication::setActiveWindow(form().widget());
    }
    ~OptionLook() override { forms.collect(); }
    Form& form() { return forms["Options"]; }
    QWidget* option() { return form().option("Option1").widget(); }

    Forms forms;
};

TEST_F(OptionLook, EveryLookIsThePlatformsGlyphInTheClassicColours)
{
    struct Look {
        const char* what;
        bool chosen;
        bool enabled;
        bool focused;
        bool held;
    };
    // In the fixture's order, one every 18 pixels.
    const Look looks[] = {
        {"not chosen", false, true, false, false},
        {"chosen", true, true, false, false},
        {"not chosen, with the focus", false, true, true, false},
        {"chosen, with the focus", true, true, true, false},
        {"not chosen, disabled", false, false, false, false},
        {"chosen, disabled", true, false, false, false},
        {"not chosen, held down", false, true, true, true},
        {"chosen, held down", true, true, true, true},
    };
    const QImage oracle = test_support::classic_picture("option-looks", back);
    ASSERT_EQ(oracle.size(), QSize(18 * int(std::size(looks)) - 1, 17));
    for (size_t i = 0; i < std::size(looks); ++i) {
        const Look& look = looks[i];
        SCOPED_TRACE(look.what);
        form().option("Option1").set_Value(look.chosen);
        form().option("Option2").set_Value(!look.chosen);
        option()->setEnabled(look.enabled);
        form().option("Option2").widget()->setFocus();
        if (look.held)
            QTest::mousePress(option(), Qt::LeftButton, {}, QPoint(8, 8));
        else if (look.focused)
            option()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(option()->hasFocus(), look.focused);
        const QImage image = option()->grab().toImage();
        ASSERT_EQ(image.size(), QSize(17, 17));
        EXPECT_EQ(test_support::difference(oracle.copy(int(i) * 18, 0, 17, 17), image), "");
        if (look.held) {
            QTest::mouseRelease(option(), Qt::LeftButton, {}, QPoint(8, 8));
            EXPECT_TRUE(form().option("Option1").Value()) << "chosen as the mouse lets go";
        }
    }
}

// Scaled by the desktop, the focus mark inverts the device pixels of the oracle's dots and no
// others: none of the glyph's pixels, which would turn black or grey beside it.
TEST_F(OptionLook, TheFocusMarkScalesWithTheGlyph)
{
    // The oracle's pixels that the mark changes: its focused look beside its plain one.
    const QImage oracle = test_support::classic_picture("option-looks", back);
    const QImage plain = oracle.copy(0, 0, 17, 17), focused = oracle.copy(36, 0, 17, 17);
    form().option("Option1").set_Value(false);
    for (const double scale : {1.25, 1.5, 1.75}) {
        SCOPED_TRACE(scale);
        form().option("Option2").widget()->setFocus();
        const QImage before = test_support::rendered(*form().widget(), scale);
        option()->setFocus(Qt::TabFocusReason);
        const QImage after = test_support::rendered(*form().widget(), scale);
        const QPoint at = option()->mapTo(form().widget(), QPoint(0, 0));
        // Each device pixel belongs to the option's pixel its centre lies in, or to the one
        // before where the centre lies on their border, as the painter fills whole pixels.
        std::string rows;
        int wrong = 0;
        for (int y = 0; y < int(17 * scale); ++y) {
            for (int x = 0; x < int(17 * scale); ++x) {
                const QPoint device(int(at.x() * scale) + x, int(at.y() * scale) + y);
                const QPoint pixel(int(std::ceil((x + 0.5) / scale)) - 1, int(std::ceil((y + 0.5) / scale)) - 1);
                const bool changed = before.pixel(device) != after.pixel(device);
                const bool mark = plain.pixel(pixel) != focused.pixel(pixel);
                wrong += changed != mark;
                rows += changed == mark ? (mark ? '#' : '.') : (changed ? '!' : '?');
            }
            rows += '\n';
        }
        EXPECT_EQ(wrong, 0) << "'#' the mark, '!' changed outside it, '?' left inside it:\n" << rows;
    }
}

// The whole box is the button: a click at its corners, beside the indicator, chooses it as one
// on the disc does.
TEST_F(OptionLook, AClickAnywhereOnTheBoxChoosesIt)
{
    const QPoint points[] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}, {14, 8}, {7, 8}};
    for (const QPoint at : points) {
        SCOPED_TRACE(testing::Message() << "at " << at.x() << "," << at.y());
        form().option("Option2").set_Value(true);
        QTest::mouseClick(form().option("Option1").widget(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(form().option("Option1").Value());
    }
}

} // namespace
