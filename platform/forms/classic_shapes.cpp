// The classic control parts: edges, arrow buttons, thumbs and tracks, whole pixel by pixel.
#include "platform/forms/classic_shapes.h"

#include "platform/forms/classic_palette.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace platform::forms {

namespace {

void paint_ring(QPainter& painter, const QRect& rect, const EdgeRing& ring)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QColor top_left = classic_colour(ring.top_left), bottom_right = classic_colour(ring.bottom_right);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width() - 1, 1), top_left);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height() - 1), top_left);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottom_right);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottom_right);
}

// How many rows (or columns) deep the arrow is: four in a button of the scroll bar's
// classic width, three in a smaller one, none where it would not fit inside the edge.
int arrow_depth(const QRect& button)
{
    const int side = std::min(button.width(), button.height());
    return side >= 16 ? 4 : side >= 8 ? 3 : 0;
}

// The arrow as one line of pixels a row (or column), its point first where it points up or
// left: the point sits on the button's middle across, the whole arrow a pixel towards where
// it points from the middle along.
void fill_arrow(QPainter& painter, const QRect& button, ArrowDirection direction, QPoint offset, const QColor& colour)
{
    const int depth = arrow_depth(button);
    const bool vertical = direction == ArrowDirection::up || direction == ArrowDirection::down;
    const bool towards_start = direction == ArrowDirection::up || direction == ArrowDirection::left;
    const int along = vertical ? button.height() : button.width();
    const int first = (along - depth - (towards_start ? 2 : 0)) / 2;
    const int middle = vertical ? (button.width() - 1) / 2 : (button.height() - 2) / 2;
    for (int i = 0; i < depth; ++i) {
        const int half = towards_start ? i : depth - 1 - i;
        const QRect line = vertical ? QRect(middle - half, first + i, 2 * half + 1, 1)
                                    : QRect(first + i, middle - half, 1, 2 * half + 1);
        painter.fillRect(line.translated(button.topLeft() + offset), colour);
    }
}

} // namespace

void paint_edge(QPainter& painter, const QRect& rect, const Edge& edge)
{
    paint_ring(painter, rect, edge.outer);
    paint_ring(painter, rect.adjusted(1, 1, -1, -1), edge.inner);
}

void paint_arrow_button(QPainter& painter, const QRect& rect, ArrowDirection direction, ButtonState state)
{
    painter.fillRect(rect.adjusted(2, 2, -2, -2), classic_colour(COLOR_BTNFACE));
    paint_edge(painter, rect,
               state == ButtonState::pushed     ? flat_edge
               : state == ButtonState::inactive ? soft_raised_edge
                                                : raised_edge);
    switch (state) {
    case ButtonState::normal:
        fill_arrow(painter, rect, direction, {0, 0}, classic_colour(COLOR_BTNTEXT));
        break;
    case ButtonState::pushed:
        fill_arrow(painter, rect, direction, {1, 1}, classic_colour(COLOR_BTNTEXT));
        break;
    case ButtonState::inactive:
        fill_arrow(painter, rect, direction, {1, 1}, classic_colour(COLOR_3DHIGHLIGHT));
        fill_arrow(painter, rect, direction, {0, 0}, classic_colour(COLOR_BTNSHADOW));
        break;
    }
}

void paint_thumb(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect.adjusted(2, 2, -2, -2), classic_colour(COLOR_BTNFACE));
    paint_edge(painter, rect, raised_edge);
}

void paint_track(QPainter& painter, const QRect& rect, bool held)
{
    QRgb light = classic_colour(COLOR_3DHIGHLIGHT).rgb(), track = classic_colour(COLOR_SCROLLBAR).rgb();
    if (held) {
        light ^= 0xFFFFFF;
        track ^= 0xFFFFFF;
    }
    QImage pattern(2, 2, QImage::Format_RGB32);
    pattern.setPixel(0, 0, track);
    pattern.setPixel(1, 1, track);
    pattern.setPixel(1, 0, light);
    pattern.setPixel(0, 1, light);
    // A picture brush scales with the painter, as the window's pictures do: each of its
    // pixels whole, never blended with its neighbours.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setBrushOrigin(0, 0);
    painter.fillRect(rect, QBrush(pattern));
    painter.restore();
}

} // namespace platform::forms
