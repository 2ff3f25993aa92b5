// Oracle pictures of control parts in the classic colours, window pieces and the mouse, for the look tests.
#include "tests/forms/classic_look.h"

#include "tests/support/gdi_script.h"

#include "platform/forms/classic_palette.h"

#include <QCoreApplication>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace test_support {

namespace {

// The system colours the user32 calls paint control parts with, the prefix giving each of them
// a value of its own: 3D face, 3D shadow, button text, 3D highlight, 3D dark shadow, 3D light.
constexpr uint32_t part_roles[] = {15, 16, 18, 20, 21, 22};

QRgb classic_rgb(uint32_t role)
{
    return platform::forms::classic_colour(platform::OLE_COLOR(0x80000000 | role)).rgb();
}

// The oracle's value of each part role, from its "syscolor N 0xBBGGRR NAME" lines, to that
// role's classic colour.
std::map<std::string, QRgb> roles_of(const std::string& path)
{
    std::ifstream in(path);
    std::map<std::string, QRgb> roles;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string command, value;
        uint32_t index = 0;
        if (!(fields >> command >> index >> value) || command != "syscolor")
            continue;
        for (uint32_t role : part_roles)
            if (role == index)
                roles[value.substr(2)] = classic_rgb(role);
    }
    if (roles.size() != std::size(part_roles))
        throw std::runtime_error(path + ": the part roles' colours are missing or not all different");
    return roles;
}

} // namespace

QImage classic_picture(const std::string& name, QRgb own, size_t index)
{
    const std::string path = std::string(VELMORA_FORMS_FIXTURES_DIR) + "/" + name + ".out";
    const std::map<std::string, QRgb> roles = roles_of(path);
    const std::vector<std::string> dumps = oracle_dumps(path);
    if (index >= dumps.size())
        throw std::runtime_error(path + ": no dump " + std::to_string(index));
    std::istringstream rows(dumps[index]);
    std::string word;
    int width = 0, height = 0;
    rows >> word >> width >> height;
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rows >> word;
            const auto role = roles.find(word);
            if (word != "123456" && role == roles.end())
                throw std::runtime_error(path + ": " + word + " is no part role's colour");
            picture.setPixel(x, y, word == "123456" ? own : role->second);
        }
    return picture;
}

QImage by_sides(const QImage& image, QSize size)
{
    QImage out(size, QImage::Format_RGB32);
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
    const QImage part = window.copy(area.translated(widget.mapTo(widget.window(), QPoint(0, 0))));
    return part.convertToFormat(QImage::Format_RGB32);
}

QImage rendered(QWidget& window, double scale)
{
    QImage image(QSize(int(std::ceil(window.width() * scale)), int(std::ceil(window.height() * scale))),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    window.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

void mouse(const QWidget& widget, QPoint at, bool down)
{
    QWidget* window = widget.window();
    const QPoint in_window = widget.mapTo(window, at);
    QWindowSystemInterface::handleMouseEvent(window->windowHandle(), in_window, window->mapToGlobal(in_window),
                                             down ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
                                             down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();
}

std::string difference(const QImage& expected, const QImage& actual)
{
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
            std::snprintf(cell, sizeof cell, "%c%06x", got == want ? ' ' : '!', unsigned(got));
            rows += cell;
        }
        rows += "\n";
    }
    return differs ? rows : std::string();
}

} // namespace test_support
