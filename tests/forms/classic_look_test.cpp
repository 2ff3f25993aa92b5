// The standard controls wear the classic shapes, checked in the window as the user sees it
// against the oracle's pictures of them:
// - a text box with a border and a combo box have the sunken client edge, two rings of the
//   classic 3D colours with square corners, the box's own colour only inside them, the same
//   with the focus and at a fractional scale; a box without a border has none;
// - the combo box's drop button is the raised one inside the edge, pushed only while the mouse
//   holds it;
// - a multi-line box's scroll bar lies inside its edge: raised arrow buttons as long as the bar
//   is wide, flat with the arrow moved while held, grey when the box is disabled; the checkered
//   track; a raised thumb whose length is the track's share that the visible lines are of all
//   lines, never shorter than the minimum thumb, and none where there is nothing to scroll or
//   the track is too short to hold one.

#include "platform/forms/forms.h"

#include "platform/codepage.h"
#include "platform/forms/form_widget.h"

#include "tests/forms/classic_look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace platform::forms;
using test_support::by_sides;
using test_support::classic_picture;
using test_support::difference;
using test_support::mouse;
using test_support::part_of;
using test_support::rendered;

// A teal window. On the left boxes with and without a border, at odd and even pixels, so that
// at scale 1.5 some of them start half-way into a screen pixel, and a combo box; on the right
// boxes with scroll bars: 57 pixels high as the button-code window's upper one, 200 high, 40
// high (whose track of 4 pixels holds no thumb), and a disabled one.
constexpr const char* window_text = R"(
form Controls
    ClientWidth = 9600
    ClientHeight = 6000
    BackColor = 0x00808000
    textbox Site
        Left = 135
        Top = 135
        Width = 2415
        Height = 285
        BackColor = 0x00C0FFFF
        Text = ""
    end
    textbox White
        Left = 135
        Top = 600
        Width = 2415
        Height = 285
        Text = ""
    end
    textbox Plain
        Left = 135
        Top = 1050
        Width = 2415
        Height = 285
        BorderStyle = 0
        BackColor = 0x00C0FFFF
        Text = ""
    end
    textbox Code
        Left = 120
        Top = 1500
        Width = 2400
        Height = 855
        BackColor = 0x00C0FFFF
        MultiLine = true
        Text = ""
    end
    textbox Bare
        Left = 2895
        Top = 1500
        Width = 1500
        Height = 855
        BorderStyle = 0
        BackColor = 0x00C0FFFF
        MultiLine = true
        Text = ""
    end
    combo Engine
        Left = 2895
        Top = 135
        Width = 450
        Height = 315
        BackColor = 0x00C0FFFF
        Item = "Google"
    end
    textbox Short
        Left = 4800
        Top = 120
        Width = 4455
        Height = 855
        BackColor = 0x00C0FFFF
        MultiLine = true
        ScrollBars = 2
    end
    textbox Tall
        Left = 4800
        Top = 1080
        Width = 4455
        Height = 3000
        BackColor = 0x00C0FFFF
        MultiLine = true
        ScrollBars = 2
    end
    textbox Tiny
        Left = 4800
        Top = 4200
        Width = 4455
        Height = 600
        MultiLine = true
        ScrollBars = 2
    end
    textbox Off
        Left = 4800
        Top = 4920
        Width = 4455
        Height = 855
        Enabled = false
        MultiLine = true
        ScrollBars = 2
    end
end
)";

constexpr QRgb yellow = qRgb(0xFF, 0xFF, 0xC0), white = qRgb(255, 255, 255);
constexpr QRgb shadow = qRgb(128, 128, 128), dark = qRgb(64, 64, 64), light = qRgb(212, 208, 200);
constexpr int bar_width = 16;

std::string lines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + (i < count ? "\r\n" : "");
    return text;
}

class ClassicLook : public ::testing::Test {
protected:
    ClassicLook()
    {
        forms.add("Controls", parse_window_definition(utf8_to_cp1251(window_text)), nullptr);
        form = &forms["Controls"];
        form->Show();
    }
    ~ClassicLook() override { forms.collect(); }

    QImage window() const { return form->widget()->grab().toImage(); }

    void focus(QWidget* widget) const
    {
        QApplication::setActiveWindow(form->widget());
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(widget->hasFocus());
    }

    QPlainTextEdit& box(const char* name) const { return *static_cast<QPlainTextEdit*>(form->text(name).widget()); }
    QScrollBar& bar(const char* name) const { return *box(name).verticalScrollBar(); }
    QImage bar_picture(const char* name) const { return part_of(window(), bar(name)); }

    Forms forms;
    Form* form = nullptr;
    // The oracle's scroll bar parts: arrow buttons (up, down) from row 0, pushed from 32,
    // inactive from 64; a thumb 12 long at 96; a checkered face at 108.
    const QImage parts = classic_picture("scroll-bar-parts", 0);
};

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST_F(ClassicLook, ABorderedBoxHasTheSunkenClientEdgeWithOrWithoutTheFocus)
{
    const QImage edge = classic_picture("client-edge", yellow);
    const struct {
        const char* box;
        bool focused;
        QImage expected;
    } rows[] = {
        {"Site", false, edge},
        {"Site", true, edge},
        {"White", false, classic_picture("client-edge", white)},
        {"Plain", false, filled(edge.size(), yellow)},
        {"Code", false, edge},
        {"Code", true, edge},
        {"Bare", false, filled(edge.size(), yellow)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.box) + (row.focused ? ", with the focus" : ""));
        QWidget* box = form->text(row.box).widget();
        if (row.focused)
            focus(box);
        const QImage seen = by_sides(part_of(window(), *box), row.expected.size());
        EXPECT_EQ(difference(row.expected, seen), "");
    }
}

// The colours met going from `from` in steps of `step`, `count` pixels, each with how many
// pixels in a row have it.
std::vector<std::pair<QRgb, int>> runs(const QImage& image, QPoint from, QPoint step, int count)
{
    std::vector<std::pair<QRgb, int>> out;
    for (QPoint at = from; count-- > 0; at += step) {
        const QRgb colour = image.pixel(at) & 0xFFFFFF;
        if (!out.empty() && out.back().first == colour)
            ++out.back().second;
        else
            out.emplace_back(colour, 1);
    }
    return out;
}

// At scale 1.5 the two-pixel edge is three screen pixels deep on every side, the outer ring
// then the inner ring, each at least one pixel, and then the box's colour: no window colour in
// between, no blended pixel anywhere in the box.
TEST_F(ClassicLook, TheEdgeScalesWithTheWindowWithoutGapsOrBlendedPixels)
{
    constexpr qreal scale = 1.5;
    const QImage screen = rendered(*form->widget(), scale);
    for (const char* name : {"Site", "Code"}) {
        SCOPED_TRACE(name);
        const QWidget* box = form->text(name).widget();
        const QRect place(box->mapTo(form->widget(), QPoint(0, 0)), box->size());
        const auto device = [&](int logical) { return int(std::lround(logical * scale)); };
        const QRect area(QPoint(device(place.left()), device(place.top())),
                         QPoint(device(place.right() + 1) - 1, device(place.bottom() + 1) - 1));
        const QPoint middle = area.center();
        const struct {
            const char* side;
            QPoint from;
            QPoint step;
            QRgb outer, inner;
        } sides[] = {
            {"left", {area.left(), middle.y()}, {1, 0}, shadow, dark},
            {"top", {middle.x(), area.top()}, {0, 1}, shadow, dark},
            {"right", {area.right(), middle.y()}, {-1, 0}, white, light},
            {"bottom", {middle.x(), area.bottom()}, {0, -1}, white, light},
        };
        for (const auto& side : sides) {
            SCOPED_TRACE(side.side);
            const auto seen = runs(screen, side.from, side.step, 6);
            ASSERT_GE(seen.size(), 3u);
            EXPECT_EQ(seen[0].first, side.outer & 0xFFFFFF);
            EXPECT_EQ(seen[1].first, side.inner & 0xFFFFFF);
            EXPECT_EQ(seen[0].second + seen[1].second, 3);
            EXPECT_EQ(seen[2].first, yellow & 0xFFFFFF);
        }
        std::set<QRgb> colours;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                colours.insert(screen.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(colours, (std::set<QRgb> {shadow & 0xFFFFFF, dark & 0xFFFFFF, light & 0xFFFFFF, white & 0xFFFFFF,
                                            yellow & 0xFFFFFF}));
    }
}

TEST_F(ClassicLook, TheComboBoxHasTheEdgeAndARaisedDropButtonPushedWhileHeld)
{
    const QImage pictures = classic_picture("combo-box", yellow);
    const QImage raised = pictures.copy(0, 0, 30, 21), pushed = pictures.copy(31, 0, 30, 21);
    auto* combo = static_cast<QComboBox*>(form->combo("Engine").widget());
    EXPECT_EQ(difference(raised, part_of(window(), *combo)), "");

    const QPoint button(combo->width() - 10, combo->height() / 2);
    mouse(*combo, button, true);
    ASSERT_TRUE(combo->view()->isVisible()) << "the press opens the list";
    EXPECT_EQ(difference(pushed, part_of(window(), *combo)), "") << "held";
    mouse(*combo, button, false);
    ASSERT_TRUE(combo->view()->isVisible()) << "the list stays open";
    EXPECT_EQ(difference(raised, part_of(window(), *combo)), "") << "let go";
    combo->hidePopup();
}

QImage arrow_button(const QImage& parts, int row)
{
    return parts.copy(0, row, bar_width, bar_width);
}

// Where the thumb lies along the bar, and how long it is: the rows between the arrow buttons
// whose right pixel is the thumb's dark shadow.
struct Thumb {
    int start;
    int length;
    bool operator==(const Thumb&) const = default;
};

std::optional<Thumb> thumb_of(const QImage& bar)
{
    std::optional<Thumb> thumb;
    for (int y = bar_width; y < bar.height() - bar_width; ++y) {
        if ((bar.pixel(bar_width - 1, y) & 0xFFFFFF) != (dark & 0xFFFFFF))
            continue;
        if (!thumb)
            thumb = Thumb {y, 0};
        ++thumb->length;
    }
    return thumb;
}

void PrintTo(const Thumb& thumb, std::ostream* out)
{
    *out << "thumb at " << thumb.start << ", " << thumb.length << " long";
}

TEST_F(ClassicLook, ArrowButtonsThumbAndTrackAreTheClassicOnes)
{
    form->text("Short").set_Text(lines(40));
    QScrollBar& short_bar = bar("Short");
    const QPlainTextEdit& short_box = box("Short");
    EXPECT_EQ(QRect(short_bar.mapTo(&short_box, QPoint(0, 0)), short_bar.size()),
              QRect(short_box.width() - 2 - bar_width, 2, bar_width, short_box.height() - 4))
        << "inside the edge, at the right";
    const QImage picture = bar_picture("Short");
    const int height = picture.height();
    EXPECT_EQ(difference(arrow_button(parts, 0), picture.copy(0, 0, bar_width, bar_width)), "") << "up";
    EXPECT_EQ(difference(arrow_button(parts, 16), picture.copy(0, height - bar_width, bar_width, bar_width)), "")
        << "down";

    const std::optional<Thumb> thumb = thumb_of(picture);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->start, bar_width) << "at the top";
    const QImage thumb_picture = picture.copy(0, thumb->start, bar_width, thumb->length);
    EXPECT_EQ(difference(parts.copy(0, 96, bar_width, 12), by_sides(thumb_picture, QSize(bar_width, 12))), "");

    // The track under the thumb: the highlight where the oracle's checkered face has it.
    const QRgb highlight = parts.pixel(3, 110), other = parts.pixel(2, 110);
    QImage checkered = picture;
    for (int y = thumb->start + thumb->length; y < height - bar_width; ++y)
        for (int x = 0; x < bar_width; ++x)
            checkered.setPixel(x, y, (x + y) % 2 ? highlight : other);
    EXPECT_EQ(difference(checkered, picture), "");

    // A disabled box's arrows are grey.
    const QImage off = bar_picture("Off");
    EXPECT_EQ(difference(arrow_button(parts, 64), off.copy(0, 0, bar_width, bar_width)), "") << "up, disabled";
    EXPECT_EQ(difference(arrow_button(parts, 80), off.copy(0, off.height() - bar_width, bar_width, bar_width)), "")
        << "down, disabled";
}

// At a larger scale each pixel of the track's pattern grows whole: none blends its two colours.
TEST_F(ClassicLook, TheTrackKeepsItsTwoColoursAtAnyScale)
{
    form->text("Tall").set_Text(lines(400));
    const QImage picture = bar_picture("Tall");
    const std::optional<Thumb> thumb = thumb_of(picture);
    ASSERT_TRUE(thumb);
    const int below = thumb->start + thumb->length;
    const QRect track(bar("Tall").mapTo(form->widget(), QPoint(0, below)),
                      QSize(bar_width, picture.height() - bar_width - below));
    const std::set<QRgb> pattern {parts.pixel(3, 110) & 0xFFFFFF, parts.pixel(2, 110) & 0xFFFFFF};
    for (const double scale : {1.5, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage screen = rendered(*form->widget(), scale);
        std::set<QRgb> colours;
        // Inside the track's screen pixels, a pixel clear of its sides.
        for (int y = int(std::ceil(track.top() * scale)) + 1; y < int((track.bottom() + 1) * scale) - 1; ++y)
            for (int x = int(std::ceil(track.left() * scale)) + 1; x < int((track.right() + 1) * scale) - 1; ++x)
                colours.insert(screen.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(colours, pattern);
    }
}

TEST_F(ClassicLook, AnArrowButtonIsPushedWhileTheMouseHoldsIt)
{
    form->text("Tall").set_Text(lines(40));
    QScrollBar& tall = bar("Tall");
    const struct {
        const char* which;
        QPoint at;
        int y;
        int raised, pushed; // the oracle's rows
    } buttons[] = {
        {"up", {8, 8}, 0, 0, 32},
        {"down", {8, tall.height() - 8}, tall.height() - bar_width, 16, 48},
    };
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.which);
        mouse(tall, button.at, true);
        const auto seen = [&] { return bar_picture("Tall").copy(0, button.y, bar_width, bar_width); };
        EXPECT_EQ(difference(arrow_button(parts, button.pushed), seen()), "") << "held";
        mouse(tall, button.at, false);
        EXPECT_EQ(difference(arrow_button(parts, button.raised), seen()), "") << "let go";
    }
}

TEST_F(ClassicLook, TheThumbFollowsTheVisiblePartOrIsNotThere)
{
    const struct {
        const char* box;
        int lines;
        bool at_end;
        bool thumb;
    } rows[] = {
        {"Short", 40, false, true}, {"Short", 40, true, true}, {"Tall", 40, false, true}, {"Tall", 40, true, true},
        {"Tall", 400, false, true}, {"Short", 0, false, false}, {"Tiny", 40, false, false}, {"Off", 40, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.box) + ", " + std::to_string(row.lines) + " lines" +
                     (row.at_end ? ", at the end" : ""));
        form->text(row.box).set_Text(lines(row.lines));
        QScrollBar& scroll = bar(row.box);
        scroll.setValue(row.at_end ? scroll.maximum() : scroll.minimum());
        const QImage picture = bar_picture(row.box);
        const int track = picture.height() - 2 * bar_width;
        const std::optional<Thumb> thumb = thumb_of(picture);
        if (!row.thumb) {
            EXPECT_FALSE(thumb) << (thumb ? thumb->length : 0);
            continue;
        }
        ASSERT_TRUE(thumb);
        const int all = scroll.maximum() - scroll.minimum() + scroll.pageStep();
        const int length = std::max(track * scroll.pageStep() / all, bar_width / 2);
        EXPECT_LT(length, track) << "the whole text does not show";
        EXPECT_EQ(*thumb, (Thumb {row.at_end ? bar_width + track - length : bar_width, length}));
    }
}

} // namespace
