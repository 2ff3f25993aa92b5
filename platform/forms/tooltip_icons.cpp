// A tip's title icons, drawn here in the platform's classic colours: no desktop icon theme
// (a dark one's light bulb, say) reaches them.
#include "platform/forms/tooltip_window.h"

#include <QPainter>
#include <QPolygonF>

namespace platform::tooltip_detail {

namespace {

enum class Kind { none, information, warning, error };

// Small (1-3) and large (4-6) title icons: both drawn 16 pixels wide here.
Kind kind_of(WPARAM icon)
{
    switch (icon) {
    case 1:
    case 4: return Kind::information;
    case 2:
    case 5: return Kind::warning;
    case 3:
    case 6: return Kind::error;
    default: return Kind::none;
    }
}

// A disc filling the 16 x 16 square, a darker rim round it.
void disc(QPainter& painter, QColor fill, QColor rim)
{
    painter.setPen(QPen(rim, 1));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
}

void information(QPainter& painter)
{
    disc(painter, QColor(0x1E, 0x50, 0xDC), QColor(0x0A, 0x28, 0x8C));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(7, 3, 2, 2));   // the dot
    painter.drawRect(QRectF(7, 6, 2, 6));   // the stem
    painter.drawRect(QRectF(6, 6, 1, 1));   // its flag
    painter.drawRect(QRectF(6, 12, 4, 1));  // its foot
}

void warning(QPainter& painter)
{
    painter.setPen(QPen(QColor(0x80, 0x60, 0x00), 1));
    painter.setBrush(QColor(0xFF, 0xD8, 0x00));
    painter.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(15.5, 15), QPointF(0.5, 15)}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(QRectF(7, 5, 2, 5));
    painter.drawRect(QRectF(7, 11, 2, 2));
}

void error(QPainter& painter)
{
    disc(painter, QColor(0xD8, 0x1E, 0x1E), QColor(0x80, 0x00, 0x00));
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
}

} // namespace

bool has_title_icon(WPARAM icon)
{
    return kind_of(icon) != Kind::none;
}

void draw_title_icon(QPainter& painter, const QRect& where, WPARAM icon)
{
    const Kind kind = kind_of(icon);
    if (kind == Kind::none)
        return;
    // Drawn in the painter's own pixels: crisp at any scale.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(where.topLeft());
    painter.scale(where.width() / 16.0, where.height() / 16.0);
    switch (kind) {
    case Kind::information: information(painter); break;
    case Kind::warning: warning(painter); break;
    case Kind::error: error(painter); break;
    case Kind::none: break;
    }
    painter.restore();
}

} // namespace platform::tooltip_detail
