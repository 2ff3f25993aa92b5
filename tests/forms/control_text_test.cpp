// Standard controls draw their text with Qt in the font their definition gives: in MS Sans
// Serif their ink must be what GDI draws (the oracle's dumps among the text fixtures).

#include "platform/codepage.h"
#include "platform/forms/forms.h"
#include "platform/gdi/text.h"
#include "tests/support/gdi_script.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace platform::forms;

// Text1 and Label1 as the main window has them, the splash text on one line, a bold
// underlined 8.25 pt label as the information window has, and the search box's combo box.
constexpr const char* window_text = R"(
form Main
    ClientWidth = 6000
    ClientHeight = 4000
    textbox Text1
        Left = 795
        Top = 1440
        Width = 4215
        Height = 375
        BackColor = 0x00C0FFFF
        ForeColor = 0x00FF0000
        FontName = "MS Sans Serif"
        FontSize = 9.75
        FontBold = true
        FontUnderline = true
        FontCharset = 204
        Text = "сайт.рф Test"
    end
    label Label1
        Left = 120
        Top = 1480
        Width = 615
        Height = 255
        ForeColor = 0x00FF0000
        FontName = "MS Sans Serif"
        FontSize = 9.75
        FontBold = true
        FontUnderline = true
        Caption = "http://"
    end
    label Splash
        Left = 120
        Top = 120
        Width = 4935
        Height = 255
        ForeColor = 0x00FF0000
        FontName = "MS Sans Serif"
        FontSize = 9.75
        FontBold = true
        FontCharset = 204
        Caption = "(SE) Google и Яндекс."
    end
    label Author
        Left = 120
        Top = 600
        Width = 2000
        Height = 255
        ForeColor = 0x00FF0000
        FontName = "MS Sans Serif"
        FontSize = 8.25
        FontBold = true
        FontUnderline = true
        FontCharset = 204
        Caption = "ORLANWERK"
    end
    combo Combo1
        Left = 120
        Top = 2400
        Width = 3000
        Height = 315
        ForeColor = 0x00FF0000
        FontName = "MS Sans Serif"
        FontSize = 8.25
        FontBold = true
        FontCharset = 204
        Text = "сайт.рф Test"
    end
end
)";

using Picture = std::vector<std::string>; // rows of '#' (ink) and '.', cut to the ink's bounds

// Scans every pixel once to find the smallest box holding ink, then writes that box row by row, so
// two pictures match when their ink has the same shape wherever it sits; `ink` is called again for
// each pixel inside the box. Ink at (3,5) and (6,7) gives three rows of four characters.
Picture cut_to_ink(int width, int height, const std::function<bool(int, int)>& ink)
{
    // The bounds start past any pixel, so the first ink pixel sets all four; with no ink at all
    // they stay crossed and the picture comes out empty.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ink(x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    Picture picture;
    for (int y = top; y <= bottom; ++y) {
        std::string row;
        for (int x = left; x <= right; ++x)
            row += ink(x, y) ? '#' : '.';
        picture.push_back(row);
    }
    return picture;
}

// The black pixels of one "dump W H" block.
Picture oracle_ink(const std::string& dump)
{
    // A block reads as the word "dump", the width and height, then one hex colour word per pixel,
    // row after row.
    std::istringstream in(dump);
    std::string word;
    int width = 0, height = 0;
    in >> word >> width >> height;
    std::vector<std::string> pixels;
    while (in >> word)
        pixels.push_back(word);
    // Pixel (x, y) is word y * width + x: in a block 10 wide, (2, 1) is word 12. Only exactly
    // "000000" counts as ink.
    return cut_to_ink(width, height, [&](int x, int y) { return pixels[size_t(y * width + x)] == "000000"; });
}

Picture widget_ink(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    const QRgb ink = qRgb(0, 0, 0xFF); // ForeColor 0xFF0000 is blue
    // The whole pixel is compared, so a blended edge pixel of another blue is not ink.
    return cut_to_ink(image.width(), image.height(), [&](int x, int y) { return image.pixel(x, y) == ink; });
}

// One picture row per line, for the failure message.
std::string shown(const Picture& picture)
{
    std::string out;
    for (const std::string& row : picture)
        out += row + "\n";
    return out;
}

TEST(ControlText, MsSansSerifInStandardControlsIsWhatGdiDraws)
{
    Forms forms;
    forms.add("Main", parse_window_definition(utf8_to_cp1251(window_text)), nullptr);
    Form& form = forms["Main"];
    // Each case names a fixture file and which of its dumps holds that control's text.
    const std::string fixtures = VELMORA_FIXTURES_DIR;
    const struct {
        const char* name;
        QWidget* widget;
        const char* fixture;
        size_t dump;
    } cases[] = {
        {"Text1", form.text("Text1").widget(), "text-ms-sans-serif-13", 2},
        {"Label1", form.label("Label1").widget(), "text-ms-sans-serif-13", 3},
        {"Splash", form.label("Splash").widget(), "text-ms-sans-serif-splash", 0},
        {"Author", form.label("Author").widget(), "text-ms-sans-serif-11", 3},
        {"Combo1", form.combo("Combo1").widget(), "text-ms-sans-serif-11", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dumps = test_support::oracle_dumps(fixtures + "/" + c.fixture + ".out");
        // Makes sure the dump asked for exists before it is indexed.
        ASSERT_GT(dumps.size(), c.dump);
        const Picture expected = oracle_ink(dumps[c.dump]);
        const Picture actual = widget_ink(c.widget);
        // Both sides are cut to their ink, so only the letters' shapes are compared, not where the
        // control places them.
        EXPECT_TRUE(actual == expected) << "drawn:\n" << shown(actual) << "GDI:\n" << shown(expected);
    }
}

// A label breaks its caption into lines as DrawText does (at line breaks, and when wrapping
// before a word that would pass its width, dropping the spaces there; a word wider than the
// label keeps its own line) and aligns each line in its width.
TEST(ControlText, LabelsBreakAndAlignTheirLinesAsDrawTextDoes)
{
    // The labels' default font measures lines here and draws the expected ones below, so both use
    // the same widths.
    StdFont font; // the labels' default: MS Sans Serif 8.25 pt
    Surface unused;
    DeviceContext measuring(unused);
    measuring.font = font;
    // Widths come from the GDI layer the labels are checked against.
    auto width_of = [&](const std::string& text) {
        SIZE size {};
        GetTextExtentPoint32A(&measuring, text.data(), int(text.size()), &size);
        return int(size.cx);
    };
    const std::string caption = "Программа предназначена для проверки";
    // With exactly the first two words' width, "Fits" breaks after them, and "OnePixelLess" must
    // break before the second word.
    const int two_words = width_of("Программа предназначена");
    const struct {
        const char* name;
        std::string caption;
        int width; // pixels
        int alignment;
        bool wrap;
        std::vector<std::string> lines;
    } rows[] = {
        {"Fits", caption, two_words, 0, true, {"Программа предназначена", "для проверки"}},
        {"OnePixelLess", caption, two_words - 1, 0, true, {"Программа", "предназначена для", "проверки"}},
        {"Centred", caption, two_words + 7, 2, true, {"Программа предназначена", "для проверки"}},
        {"Spaces", "один   два", width_of("один"), 1, true, {"один", "два"}},
        {"LongWord", "Сайт-без-пробелов тест", 20, 0, true, {"Сайт-без-пробелов", "тест"}},
        {"Breaks", "ab\r\nc d\ne", 60, 1, false, {"ab", "c d", "e"}},
    };
    // Widths go in as twips, 15 to a pixel at 96 dpi: a 20-pixel label is Width = 300.
    std::string definition = "form Labels\n    ClientWidth = 6000\n    ClientHeight = 6000\n";
    for (const auto& row : rows)
        definition += std::string("    label ") + row.name + "\n        Width = " + std::to_string(row.width * 15) +
                      "\n        Height = 900\n        BackStyle = 0\n        ForeColor = 0x00FF0000\n" +
                      "        Alignment = " + std::to_string(row.alignment) +
                      "\n        WordWrap = " + (row.wrap ? "true" : "false") + "\n    end\n";
    definition += "end\n";
    Forms forms;
    forms.add("Labels", parse_window_definition(utf8_to_cp1251(definition)), nullptr);
    Form& form = forms["Labels"];
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Label& label = form.label(row.name);
        label.set_Caption(row.caption);
        QWidget* widget = label.widget();
        // A white surface the label's size, on which each line is drawn where DrawText would put
        // it.
        Surface expected(widget->width(), widget->height(), 0xFFFFFF);
        DeviceContext dc(expected);
        dc.font = font;
        dc.text_colour = RGB(0, 0, 0xFF);
        for (size_t i = 0; i < row.lines.size(); ++i) {
            const std::string& line = row.lines[i];
            const int spare = widget->width() - width_of(line);
            // Alignment 1 puts the line against the right side and 2 in the middle: in a 100-pixel
            // label a 60-pixel line starts at 0, 40 or 20.
            const int x = row.alignment == 1 ? spare : row.alignment == 2 ? spare / 2 : 0;
            // Lines are stacked 13 pixels apart.
            TextOutA(&dc, x, 13 * int(i), line.data(), int(line.size()));
        }
        const QImage image = widget->grab().toImage();
        const Picture drawn = cut_to_ink(widget->width(), widget->height(), [&](int x, int y) {
            // Pixel (0, 0) counts as ink on both sides, so the cut keeps the label's top left
            // corner and a line's offset from it, set by alignment or line number, is compared
            // too.
            return image.pixel(x, y) == qRgb(0, 0, 0xFF) || (x == 0 && y == 0);
        });
        const Picture wanted = cut_to_ink(widget->width(), widget->height(), [&](int x, int y) {
            return expected.pixel(x, y) == RGB(0, 0, 0xFF) || (x == 0 && y == 0);
        });
        // A failure shows both pictures, so the row where the breaking or the alignment differs
        // can be read off.
        EXPECT_TRUE(drawn == wanted) << "drawn:\n" << shown(drawn) << "wanted:\n" << shown(wanted);
    }
}

} // namespace
