#pragma once
// For the tests of the classic look: pictures of control parts as the oracle drew them
// (tests/forms/fixtures), pieces of a window to set beside them, and the mouse that presses
// the parts. The oracle's prefix has colours of its own, so each pixel is read back to the
// system colour the part was painted with and that is looked up in the classic table;
// 0x123456, which no system colour has, stands for the control's own colour.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <string>

class QWidget;

namespace test_support {

// Dump `index` of the fixture NAME.out in tests/forms/fixtures, in the classic colours: each
// pixel in that of every system colour control parts are painted with which has its value
// among the answer's system colours, when they agree on one; in `own` where it is 0x123456,
// and in its inverse where it is the inverse. A pixel of no one such colour is an error.
QImage classic_picture(const std::string& name, QRgb own, size_t index = 0);

// The pixels of `image` as far from its nearest sides as those of a `size` picture are from
// its own: the corners and the sides' ends of a control of any size, at the fixture's size.
QImage by_sides(const QImage& image, QSize size);

// The part of the grabbed `window` that `widget` covers, or `area` of it.
QImage part_of(const QImage& window, const QWidget& widget, QRect area = {});

// `window` drawn as a screen of `scale` device pixels a pixel shows it, in device pixels.
QImage rendered(QWidget& window, double scale);

// Presses (`down`) or lets go the left button at `at` of `widget`, as the window system does.
void mouse(const QWidget& widget, QPoint at, bool down);

// Rows of hex colours, a '!' before each that differs from `expected`; empty when equal.
std::string difference(const QImage& expected, const QImage& actual);

} // namespace test_support
