// A control's own back colour fills its rectangle in the window the user sees, around its
// letters and its indicator; a label drawn transparent shows the window's colour instead.
// The window is grabbed whole: a control grabbed alone has its back colour painted for it.

#include "platform/forms/forms.h"

#include "platform/codepage.h"
#include "platform/forms/form_widget.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace platform;
using namespace platform::forms;

// A teal window; captions short, so most of each control is its back colour.
constexpr const char* window_text = R"(
form Colours
    ClientWidth = 4500
    ClientHeight = 2400
    BackColor = 0x00808000
    label Filled
        Left = 120
        Top = 120
        Width = 2000
        Height = 255
        BackColor = 0x00C0FFFF
        Caption = "Сайт"
    end
    label Clear
        Left = 120
        Top = 600
        Width = 2000
        Height = 255
        BackStyle = 0
        BackColor = 0x00C0FFFF
        Caption = "Сайт"
    end
    option Option1
        Left = 120
        Top = 1080
        Width = 2000
        Height = 255
        BackColor = 0x00FF8080
        Caption = "one"
    end
end
)";

constexpr QRgb window_colour = 0x008080, yellow = 0xFFFFC0, blue = 0x8080FF;

// How many pixels of each colour the control shows in the grabbed window.
std::map<QRgb, int> colours_of(const QImage& window, const QWidget& widget)
{
    const QRect area(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
    std::map<QRgb, int> seen;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++seen[window.pixel(x, y) & 0xFFFFFF];
    return seen;
}

TEST(BackColour, AControlsOwnBackColourFillsItInTheWindow)
{
    struct Row {
        const char* control;
        QRgb back;   // the colour most of it shows
        QRgb absent; // a colour it must not show anywhere
    };
    const Row rows[] = {
        {"Filled", yellow, window_colour},
        {"Clear", window_colour, yellow},
        {"Option1", blue, window_colour},
    };
    Forms forms;
    forms.add("Colours", parse_window_definition(utf8_to_cp1251(window_text)), nullptr);
    Form& form = forms["Colours"];
    form.Show();
    const QImage window = form.widget()->grab().toImage();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        const QWidget* widget = nullptr;
        for (const auto& control : form.controls())
            if (control->Name() == row.control)
                widget = control->widget();
        ASSERT_NE(widget, nullptr);
        const std::map<QRgb, int> seen = colours_of(window, *widget);
        const int area = widget->width() * widget->height();
        EXPECT_EQ(seen.count(row.absent), 0u) << seen.at(row.absent) << " of " << area;
        EXPECT_GT(seen.count(row.back) ? seen.at(row.back) : 0, area / 2);
    }
    forms.collect();
}

} // namespace
