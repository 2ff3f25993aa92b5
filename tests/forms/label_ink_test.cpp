// A label in white ink, as the splash's and the screenshot window's are, shows its letters
// pixel for pixel where GDI puts them (the oracle's text-white-ink fixture) and its back, or
// the window's picture under a transparent one, everywhere else: never a white block, never
// nothing.

#include "platform/codepage.h"
#include "platform/forms/form_widget.h"
#include "platform/forms/forms.h"
#include "tests/support/gdi_script.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;
using namespace platform::forms;

// The screenshot window's caption, opaque on its blue, and the splash's version, transparent
// over the window's picture.
constexpr const char* window_text = R"(
form Labels
    ClientWidth = 3600
    ClientHeight = 1800
    BackColor = 0x00FFFFFF
    label Caption
        Left = 0
        Top = 120
        Width = 3375
        Height = 375
        BackStyle = 1
        BackColor = 0x00FF8080
        ForeColor = 0x00FFFFFF
        Alignment = 2
        Caption = "Нажмите на картинку чтобы зайти"
    end
    label Version
        Left = 120
        Top = 1200
        Width = 1215
        Height = 255
        BackStyle = 0
        ForeColor = 0x00FFFFFF
        FontName = "MS Sans Serif"
        FontSize = 8.25
        FontBold = true
        FontCharset = 204
        Caption = "Версия 2.0.0"
    end
end
)";

constexpr QRgb white = 0xFFFFFF, blue = 0x8080FF;

// A picture with no white in it and no two neighbours alike.
QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 11) & 0xFF, (x + y) & 0x7F));
    return image;
}

TEST(LabelInk, AWhiteLabelShowsItsLettersOverItsBackAndOverAPicture)
{
    Forms forms;
    forms.add("Labels", parse_window_definition(utf8_to_cp1251(window_text)), nullptr);
    Form& form = forms["Labels"];
    const QImage background = picture(form.widget()->client()->size());
    form.widget()->set_background(background);
    form.Show();
    const QImage window = form.widget()->grab().toImage();
    const auto dumps = test_support::oracle_dumps(std::string(VELMORA_FIXTURES_DIR) + "/text-white-ink.out");
    ASSERT_EQ(dumps.size(), 2u);
    const struct {
        const char* name;
        size_t dump;
        bool transparent;
    } labels[] = {{"Caption", 0, false}, {"Version", 1, true}};
    for (const auto& label : labels) {
        SCOPED_TRACE(label.name);
        const QWidget* widget = form.label(label.name).widget();
        const QPoint at = widget->mapTo(form.widget(), QPoint(0, 0));
        const QPoint in_picture = widget->mapTo(form.widget()->client(), QPoint(0, 0));
        const test_support::OracleDump oracle = test_support::parse_dump(dumps[label.dump]);
        int ink = 0, wrong = 0;
        std::string shown;
        for (int y = 0; y < widget->height(); ++y) {
            for (int x = 0; x < widget->width(); ++x) {
                const bool letter = oracle.at(x, y) == 0xFFFFFF;
                const QRgb under = label.transparent ? background.pixel(in_picture + QPoint(x, y)) & 0xFFFFFF : blue;
                const QRgb seen = window.pixel(at + QPoint(x, y)) & 0xFFFFFF;
                ink += letter;
                wrong += seen != (letter ? white : under);
                shown += seen == white ? '#' : seen == under ? '.' : '?';
            }
            shown += '\n';
        }
        EXPECT_GT(ink, 100);
        EXPECT_EQ(wrong, 0) << "'#' white, '.' what is under it, '?' neither:\n" << shown;
    }
    forms.collect();
}

} // namespace
