// Oracle pictures of control parts in the classic colours, window pieces and the mouse, for the look tests.
#include "tests/forms/classic_look.h"

#include "tests/support/gdi_script.h"

#include "platform/forms/classic_palette.h"

#include <QCoreApplication>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace test_support {

namespace {

// The system colours the user32 calls paint control parts with: window, window text, 3D face,
// 3D shadow, button text, 3D highlight, 3D dark shadow, 3D light.
constexpr uint32_t part_roles[] = {5, 8, 15, 16, 18, 20, 21, 22};

// A sentinel for pixels the oracle painting left alone, which stand for the control's own colour.
constexpr uint32_t untouched = 0x123456; // no system colour has it

// The classic colour of an oracle `pixel`, as classic_picture tells it.
std::optional<QRgb> classic_rgb(const std::map<uint32_t, std::set<int>>& roles, uint32_t pixel, QRgb own)
{
    if (pixel == untouched)
        return own & 0xFFFFFF;
    // The inverted sentinel stands for a focus mark over untouched ground, so the result is the
    // control's own colour inverted.
    if (pixel == (untouched ^ 0xFFFFFF)) // a focus mark inverts what is under it
        return (own ^ 0xFFFFFF) & 0xFFFFFF;
    // One oracle value can match several system colour indices. Only part roles are kept, and they
    // must agree on exactly one classic colour; none or several gives no answer.
    std::set<QRgb> classic;
    for (const int index : roles.count(pixel) ? roles.at(pixel) : std::set<int> {})
        if (std::find(std::begin(part_roles), std::end(part_roles), uint32_t(index)) != std::end(part_roles))
            classic.insert(platform::forms::classic_colour(platform::OLE_COLOR(0x80000000 | index)).rgb() & 0xFFFFFF);
    if (classic.size() != 1)
        return std::nullopt;
    return *classic.begin();
}

} // namespace

// Reads the fixture's `.out` file and converts dump `index` pixel by pixel. It throws when the
// dump is missing or a pixel maps to no single part colour.
QImage classic_picture(const std::string& name, QRgb own, size_t index)
{
    const std::string path = std::string(VELMORA_FORMS_FIXTURES_DIR) + "/" + name + ".out";
    const auto roles = oracle_roles(path);
    const std::vector<std::string> dumps = oracle_dumps(path);
    if (index >= dumps.size())
        throw std::runtime_error(path + ": no dump " + std::to_string(index));
    const OracleDump dump = parse_dump(dumps[index]);
    QImage picture(dump.width, dump.height, QImage::Format_RGB32);
    for (int y = 0; y < dump.height; ++y)
        for (int x = 0; x < dump.width; ++x) {
            const std::optional<QRgb> colour = classic_rgb(roles, dump.at(x, y), own);
            if (!colour)
                throw std::runtime_error(path + ": a pixel of no one part colour at " + std::to_string(x) + ", " +
                                         std::to_string(y));
            picture.setPixel(x, y, *colour);
        }
    return picture;
}

QImage by_sides(const QImage& image, QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    // The first half of the wanted size comes from the start and the rest from the far end,
    // cutting the middle out. Width 10 to 6: x 0..2 read 0..2, and x 3..5 read 7..9.
    const auto from = [](int i, int small, int large) { return i < small / 2 ? i : large - small + i; };
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.setPixel(x, y,
                         image.pixel(from(x, size.width(), image.width()), from(y, size.height(), image.height())));
    return out;
}

QImage part_of(const QImage& window, const QWidget& widget, QRect area)
{
    if (area.isNull())
        area = widget.rect();
    // `area` is in widget coordinates and is shifted by the widget's offset in the window before
    // copying.
    const QImage part = window.copy(area.translated(widget.mapTo(widget.window(), QPoint(0, 0))));
    return part.convertToFormat(QImage::Format_RGB32);
}

QImage rendered(QWidget& window, double scale)
{
    // Rounded up, so a fractional scale still covers the whole window.
    QImage image(QSize(int(std::ceil(window.width() * scale)), int(std::ceil(window.height() * scale))),
                 QImage::Format_RGB32);
    // The ratio makes `render` paint at `scale`. Resetting it to 1 gives callers plain device
    // pixels.
    image.setDevicePixelRatio(scale);
    // Anything the window leaves unpainted stays black.
    image.fill(Qt::black);
    window.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

void mouse(const QWidget& widget, QPoint at, bool down)
{
    QWidget* window = widget.window();
    const QPoint in_window = widget.mapTo(window, at);
    // Goes through the window system queue like real input. The processEvents call below delivers
    // it before this function returns.
    QWindowSystemInterface::handleMouseEvent(window->windowHandle(), in_window, window->mapToGlobal(in_window),
                                             down ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
                                             down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();
}

std::string difference(const QImage& expected, const QImage& actual)
{
    // A size mismatch is reported alone, without a pixel grid.
    if (expected.size() != actual.size())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", expected " +
               std::to_string(expected.width()) + "x" + std::to_string(expected.height()) + "\n";
    std::string rows;
    bool differs = false;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb got = actual.pixel(x, y) & 0xFFFFFF, want = expected.pixel(x, y) & 0xFFFFFF;
            differs |= got != want;
            char cell[16];
            // Each cell shows the actual colour in hex, marked with `!` where it differs from the
            // expected one.
            std::snprintf(cell, sizeof cell, "%c%06x", got == want ? ' ' : '!', unsigned(got));
            rows += cell;
        }
        rows += "\n";
    }
    // An empty string means the pictures match.
    return differs ? rows : std::string();
}

} // namespace test_support
