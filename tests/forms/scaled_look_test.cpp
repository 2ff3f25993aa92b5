// What a window looks like when the desktop scales it: CTest runs these at 1, 1.25 and 1.5
// times the size, on a 1024 x 768 screen of the offscreen platform. Every check is made on
// the device pixels the window shows.

#include "platform/forms/forms.h"

#include "platform/forms/form_widget.h"
#include "platform/forms/tooltip.h"
#include "platform/forms/window_widgets.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text.h"
#include "tests/support/eventually.h"

#include <QApplication>
#include <QBackingStore>
#include <QEnterEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace platform::forms;

// What the window shows: its backing store, in device pixels.
QImage on_screen(QWidget& window)
{
    QCoreApplication::processEvents();
    const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    return image ? image->copy() : QImage();
}

// ---- line controls

// Lines, in client pixels.
const struct TestLine {
    const char* name;
    QPoint a, b;
} test_lines[] = {
    {"the main window's rule", {0, 88}, {368, 88}}, {"drawn right to left", {333, 100}, {20, 100}},
    {"upright", {134, 10}, {134, 80}},             {"drawn upwards", {167, 80}, {167, 10}},
    {"a slope", {20, 110}, {220, 170}},
};

// What only the pixel rule tells apart: a line of no length, and slopes, whose pixels are
// GDI's nearest ones and whose end is left out, drawn backwards and steep, and running out of
// the client area across and along.
const TestLine rule_lines[] = {
    {"of no length", {50, 50}, {50, 50}},
    {"a steep slope drawn backwards", {300, 20}, {250, 90}},
    {"out at the right", {330, 150}, {400, 185}},
    {"steep, out at the left", {6, 120}, {-20, 190}},
};

// The lines on white under a menu bar, which puts the client area 19 pixels down: at 1.25
// and 1.5 its rows start between two device rows.
std::string lines_window(std::span<const TestLine> lines)
{
    const auto twips = [](int pixels) { return std::to_string(pixels * 15); };
    std::string text = "form Lines\n ClientWidth = 5520\n ClientHeight = 2895\n BackColor = 0x00FFFFFF\n";
    int number = 0;
    for (const TestLine& line : lines)
        text += " line Line" + std::to_string(++number) + "\n  X1 = " + twips(line.a.x()) + "\n  Y1 = " +
                twips(line.a.y()) + "\n  X2 = " + twips(line.b.x()) + "\n  Y2 = " + twips(line.b.y()) + "\n end\n";
    return text + " menu file\n  Caption = \"File\"\n end\nend\n";
}

// Along a line from `a` to `b` (client pixels), at every device column (every device row,
// for a steep line) strictly between its ends: the device pixels of ink within a logical
// pixel of where the line runs.
std::vector<int> ink_along(const QImage& image, qreal scale, QPoint client, QPoint a, QPoint b)
{
    const bool steep = std::abs(b.y() - a.y()) > std::abs(b.x() - a.x());
    const auto major = [steep](QPointF p) { return steep ? p.y() : p.x(); };
    const auto minor = [steep](QPointF p) { return steep ? p.x() : p.y(); };
    const QPointF from = a + client, to = b + client;
    const qreal slope = (minor(to) - minor(from)) / (major(to) - major(from));
    // Clear of both end pixels: the end point is left out.
    const int first = int(std::ceil((std::min(major(from), major(to)) + 1) * scale));
    const int last = int(std::floor(std::max(major(from), major(to)) * scale)) - 1;
    std::vector<int> counts;
    for (int along = first; along <= last; ++along) {
        const qreal across = minor(from) + (along / scale - major(from)) * slope + 0.5;
        int ink = 0;
        for (int i = int(std::floor((across - 1.5) * scale)); i < int(std::ceil((across + 1.5) * scale)); ++i)
            ink += (steep ? image.pixel(i, along) : image.pixel(along, i)) == QColor(Qt::black).rgb();
        counts.push_back(ink);
    }
    return counts;
}

TEST(ScaledLook, ALineIsAtLeastOneDevicePixelWideAlongItsWholeLength)
{
    Forms forms;
    forms.add("Lines", parse_window_definition(lines_window(test_lines)), nullptr);
    Form& form = forms["Lines"];
    form.Show();
    ASSERT_TRUE(test_support::eventually([&] { return form.widget()->windowHandle()->isExposed(); }));
    const QImage image = on_screen(*form.widget());
    const qreal scale = form.widget()->devicePixelRatioF();
    ASSERT_EQ(image.width(), std::lround(form.widget()->width() * scale));
    const QPoint client = form.widget()->client()->pos();
    for (const TestLine& line : test_lines) {
        SCOPED_TRACE(line.name);
        const std::vector<int> ink = ink_along(image, scale, client, line.a, line.b);
        ASSERT_GT(ink.size(), 10u);
        const auto where = [&ink](auto test) { return std::count_if(ink.begin(), ink.end(), test); };
        EXPECT_EQ(where([](int n) { return n == 0; }), 0) << "device pixels along it without ink, of " << ink.size();
        // A straight line is no thicker than a logical pixel.
        if (line.a.x() == line.b.x() || line.a.y() == line.b.y()) {
            const int thickest = int(std::ceil(scale));
            EXPECT_EQ(where([thickest](int n) { return n > thickest; }), 0) << "too thick, of " << ink.size();
        }
    }
    forms.collect();
}

// Every client pixel shows at its centre the lines' ink exactly where LineTo puts a pixel of
// one of them: each pixel of a line scales whole, as the window's pictures do.
TEST(ScaledLook, ALineShowsThePixelsLineToPutsDown)
{
    std::vector<TestLine> lines(std::begin(test_lines), std::end(test_lines));
    lines.insert(lines.end(), std::begin(rule_lines), std::end(rule_lines));
    Forms forms;
    forms.add("Lines", parse_window_definition(lines_window(lines)), nullptr);
    Form& form = forms["Lines"];
    form.Show();
    ASSERT_TRUE(test_support::eventually([&] { return form.widget()->windowHandle()->isExposed(); }));
    const QImage image = on_screen(*form.widget());
    const qreal scale = form.widget()->devicePixelRatioF();
    const QWidget& client = *form.widget()->client();
    Surface drawn(client.width(), client.height(), RGB(255, 255, 255));
    DeviceContext dc(drawn);
    for (const TestLine& line : lines) {
        MoveToEx(&dc, line.a.x(), line.a.y(), nullptr);
        LineTo(&dc, line.b.x(), line.b.y());
    }
    int wrong = 0;
    std::string first_wrong;
    for (int y = 0; y < client.height(); ++y)
        for (int x = 0; x < client.width(); ++x) {
            const QPointF centre = (QPointF(client.pos() + QPoint(x, y)) + QPointF(0.5, 0.5)) * scale;
            const bool ink = image.pixel(int(centre.x()), int(centre.y())) == QColor(Qt::black).rgb();
            if (ink != (drawn.pixel(x, y) == RGB(0, 0, 0)) && wrong++ < 8)
                first_wrong += " " + std::to_string(x) + "," + std::to_string(y) + (ink ? " inked" : " blank");
        }
    EXPECT_EQ(wrong, 0) << "client pixels unlike LineTo's:" << first_wrong;
    forms.collect();
}

// ---- where a window opens

// Where a window's frame lies, in device pixels, and the screen's area for windows.
struct DevicePlace {
    QRect frame;
    QRect area;
};

DevicePlace device_place(QWidget& window)
{
    const QPlatformWindow* native = window.windowHandle()->handle();
    return {native->geometry().marginsAdded(native->frameMargins()), window.screen()->handle()->availableGeometry()};
}

TEST(ScaledLook, AWindowThatFitsTheScreenStartsWhollyOnIt)
{
    const auto twips = [](int pixels) { return std::to_string(pixels * 15); };
    const struct {
        const char* name;
        QRect placed; // client area, logical pixels
    } cases[] = {
        {"the main window's place", {325, 288, 368, 193}},
        {"past the bottom right", {600, 500, 300, 200}},
        {"at the screen's last pixel", {1023, 767, 200, 100}},
    };
    Forms forms;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forms.add(c.name, parse_window_definition("form Placed\n  ClientLeft = " + twips(c.placed.x()) + "\n  ClientTop = " +
                                                  twips(c.placed.y()) + "\n  ClientWidth = " +
                                                  twips(c.placed.width()) + "\n  ClientHeight = " +
                                                  twips(c.placed.height()) + "\nend\n"),
                  nullptr);
        Form& placed = forms[c.name];
        placed.Show();
        const DevicePlace place = device_place(*placed.widget());
        EXPECT_TRUE(place.area.contains(place.frame)) << "frame " << place.frame.x() << "," << place.frame.y() << " "
                                                      << place.frame.width() << "x" << place.frame.height();
        placed.Unload();
    }
    forms.collect();
}

// ---- the balloon tip's title

// A shown window with one control and a balloon tip on it, its title "Velmora".
class BalloonTest : public ::testing::Test {
protected:
    BalloonTest()
    {
        window.resize(300, 200);
        control.setGeometry(10, 10, 100, 30);
        register_window_widget(owner, &window);
        register_window_widget(control_handle, &control);
        window.show();
    }
    ~BalloonTest() override
    {
        DestroyWindow(tip);
        destroy_window(control_handle);
        destroy_window(owner);
    }

    // The balloon as it shows over the control, in device pixels.
    QImage shown_balloon(WPARAM icon)
    {
        tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_BALLOON,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, 0, 0, nullptr);
        SendMessageA(tip, TTM_SETTITLEA, icon, reinterpret_cast<LPARAM>("Velmora"));
        SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 100);
        SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);
        TOOLINFOA record;
        record.cbSize = TTTOOLINFOA_V2_SIZE;
        record.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        record.hwnd = record.uId = control_handle;
        record.lpszText = const_cast<char*>("Вставте адрес сайта без http://");
        SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&record));
        const QPointF local(5, 5);
        QEnterEvent enter(local, local, control.mapToGlobal(local));
        QApplication::sendEvent(&control, &enter);
        if (!test_support::eventually([&] { return tip_window_state(tip)->visible; }))
            return {};
        QWidget* balloon = widget_of(tip);
        EXPECT_TRUE(test_support::eventually([&] { return balloon->windowHandle()->isExposed(); }));
        return on_screen(*balloon);
    }

    QWidget window;
    QWidget control {&window};
    const HWND owner = create_window(), control_handle = create_window();
    HWND tip = 0;
};

// How a line of text's ink lies: its pixels, the columns from its first ink to its last,
// and the widest run of columns without ink between them.
struct Ink {
    int pixels = 0;
    int span = 0;
    int widest_gap = 0;
};

Ink ink_of(const std::function<bool(int x, int y)>& inked, int width, int height)
{
    Ink ink;
    int first = -1, gap = 0;
    for (int x = 0; x < width; ++x) {
        int column = 0;
        for (int y = 0; y < height; ++y)
            column += inked(x, y);
        ink.pixels += column;
        if (column == 0) {
            ++gap;
            continue;
        }
        if (first >= 0)
            ink.widest_gap = std::max(ink.widest_gap, gap);
        else
            first = x;
        ink.span = x - first + 1;
        gap = 0;
    }
    return ink;
}

// As the text calls draw it, at the logical size.
Ink drawn_ink(const StdFont& font, const std::string& text)
{
    Surface surface(200, 20, RGB(255, 255, 255));
    DeviceContext dc(surface);
    dc.font = font;
    dc.text_colour = RGB(0, 0, 0);
    TextOutA(&dc, 0, 0, text.data(), int(text.size()));
    return ink_of([&](int x, int y) { return surface.pixel(x, y) == RGB(0, 0, 0); }, surface.width(), surface.height());
}

// Bold and whole: the title has the ink of Tahoma Bold 8.25 pt as the text calls draw it,
// scaled (nearer it than the regular face's), over the same length, without a gap wider
// than theirs: glyphs narrower than their advances ("Ve lmora") leave one.
TEST_F(BalloonTest, TheTitleIsBoldAndWholeAtAnyScale)
{
    const QImage image = shown_balloon(TTI_INFO);
    ASSERT_FALSE(image.isNull());
    const qreal scale = widget_of(tip)->devicePixelRatioF();
    const QRect title = tip_window_state(tip)->title_place;
    ASSERT_FALSE(title.isEmpty());
    const QPoint origin(int(std::ceil(title.x() * scale)), int(std::ceil(title.y() * scale)));
    const Ink shown = ink_of([&](int x, int y) { return (image.pixel(origin + QPoint(x, y)) & 0xFFFFFF) == 0; },
                             int(title.width() * scale), int(title.height() * scale));
    StdFont bold;
    bold.name = "Tahoma";
    bold.set_bold(true);
    const Ink drawn = drawn_ink(bold, "Velmora");
    StdFont regular = bold;
    regular.set_bold(false);
    const Ink thin = drawn_ink(regular, "Velmora");
    ASSERT_GT(drawn.pixels, thin.pixels);
    const qreal area = scale * scale;
    EXPECT_NEAR(shown.pixels, drawn.pixels * area, (drawn.pixels - thin.pixels) * area / 2) << "nearer the regular";
    EXPECT_NEAR(shown.span, drawn.span * scale, scale);
    EXPECT_LE(shown.widest_gap, int(std::ceil(drawn.widest_gap * scale)));
}

// The device pixel at a logical point.
QRgb at(const QImage& image, qreal scale, QPointF logical)
{
    return image.pixel(int(logical.x() * scale), int(logical.y() * scale)) & 0xFFFFFF;
}

// A desktop whose icon theme has its own picture, a yellow one, for every standard icon; the
// style before it comes back at the end.
class ForeignIcons final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap, const QStyleOption*, const QWidget*) const override
    {
        QPixmap bulb(64, 64);
        bulb.fill(QColor(0xE0, 0xE0, 0x40));
        return QIcon(bulb);
    }
};

struct ForeignIconTheme {
    const QString before = QApplication::style()->name();
    ForeignIconTheme() { QApplication::setStyle(new ForeignIcons); }
    ~ForeignIconTheme() { QApplication::setStyle(before); }
};

TEST_F(BalloonTest, TheTitleIconsAreTheClassicOnesWhateverTheIconTheme)
{
    const ForeignIconTheme desktop;
    // Points in the icon's 16 x 16 pixels, each amid a stroke or an area of one colour.
    const struct {
        WPARAM icon;
        QPointF at;
        QRgb colour;
    } cases[] = {
        {TTI_INFO, {3, 8}, 0x1E50DC},      {TTI_INFO, {8, 9}, 0xFFFFFF},      {TTI_INFO, {8, 4}, 0xFFFFFF},
        {TTI_WARNING, {8, 8}, 0x000000},   {TTI_WARNING, {4.5, 13.5}, 0xFFD800}, {TTI_ERROR, {3, 8}, 0xD81E1E},
        {TTI_ERROR, {8, 8}, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "icon " << c.icon << " at " << c.at.x() << "," << c.at.y());
        DestroyWindow(tip);
        const QImage image = shown_balloon(c.icon);
        ASSERT_FALSE(image.isNull());
        const qreal scale = widget_of(tip)->devicePixelRatioF();
        const QRect place = tip_window_state(tip)->icon_place;
        ASSERT_EQ(place.size(), QSize(16, 16));
        EXPECT_EQ(at(image, scale, place.topLeft() + c.at), c.colour);
    }
}

} // namespace
