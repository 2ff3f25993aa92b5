// The option button's own paint: the platform's glyph, the caption beside it, the focus mark.
#include "platform/forms/option_widget.h"

#include "platform/forms/classic_palette.h"
#include "platform/forms/form_widget.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <array>

namespace platform::forms {

namespace {

constexpr int glyph_size = 13; // the platform's check mark size; the circle leaves its top row and left column
constexpr int circle_size = 12;
constexpr int caption_gap = 4; // between the glyph and the caption

// The circle's pixels, a row a string: the outer ring in the shadow ('s', upper left) and
// highlight ('h', lower right) colours, the inner ring in the dark shadow ('d') and light ('l')
// colours, the disc ('w') and the dot ('o', the disc's colour while not chosen); '.' is left
// alone, the back colour shows there.
constexpr std::array<const char*, circle_size> circle = {
    "....ssss....", //
    "..ssddddss..", //
    ".ssdwwwwd.h.", //
    ".sdwwwwwwlh.", //
    "sdwwwoowwwlh", //
    "sdwwoooowwlh", //
    "sdwwoooowwlh", //
    "sdwwwoowwwlh", //
    ".sdwwwwwwlh.", //
    ".hhlwwwwlhh.", //
    "..hhllllhh..", //
    "....hhhh....", //
};

struct GlyphColours {
    QColor disc;
    QColor dot;
};

QColor colour_of(char pixel, const GlyphColours& state)
{
    switch (pixel) {
    case 's': return classic_colour(COLOR_BTNSHADOW);
    case 'h': return classic_colour(COLOR_3DHIGHLIGHT);
    case 'd': return classic_colour(COLOR_3DDKSHADOW);
    case 'l': return classic_colour(COLOR_3DLIGHT);
    case 'w': return state.disc;
    case 'o': return state.dot;
    default: return {};
    }
}

// The glyph whose 13 x 13 square has its top left at `at`. Drawn into an image first: one
// picture to paint rather than a rectangle a pixel.
void paint_glyph(QPainter& painter, QPoint at, const GlyphColours& colours)
{
    QImage image(circle_size, circle_size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < circle_size; ++y)
        for (int x = 0; x < circle_size; ++x)
            if (const QColor colour = colour_of(circle[size_t(y)][x], colours); colour.isValid())
                image.setPixel(x, y, colour.rgb());
    painter.drawImage(at + QPoint(1, 1), image);
}

// The focus mark: every other pixel of the rectangle's outline inverted, those whose x + y is
// odd, so that the mark shows on any colour and its dots keep their places as it moves. Each
// dot fills its own pixel, which a scale maps to the device pixels the glyph's pixels leave
// free; a point would be drawn round the pixel's corner, half on its neighbours.
void paint_focus_mark(QPainter& painter, const QRect& area)
{
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const auto dot = [&](int x, int y) {
        if ((x + y) % 2 != 0)
            painter.fillRect(QRect(x, y, 1, 1), Qt::white);
    };
    for (int x = area.left(); x <= area.right(); ++x) {
        dot(x, area.top());
        if (area.bottom() != area.top())
            dot(x, area.bottom());
    }
    for (int y = area.top() + 1; y < area.bottom(); ++y) {
        dot(area.left(), y);
        if (area.right() != area.left())
            dot(area.right(), y);
    }
    painter.restore();
}

} // namespace

OptionWidget::OptionWidget(const QString& caption, QWidget* parent) : QRadioButton(caption, parent)
{
    // The back colour around the glyph; a button's own roles would be the face colours.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    setAutoFillBackground(true);
}

void OptionWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect glyph(0, (height() - glyph_size) / 2, glyph_size, glyph_size);
    // Held down or disabled, the disc takes the face colour; a disabled dot is grey.
    const bool enabled = isEnabled();
    const QColor disc = classic_colour(enabled && !isDown() ? COLOR_WINDOW : COLOR_BTNFACE);
    const QColor dot = !isChecked() ? disc : classic_colour(enabled ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW);
    paint_glyph(painter, glyph.topLeft(), {disc, dot});

    QRect focus_area = glyph.adjusted(0, 0, 1, 1);
    if (!text().isEmpty()) {
        QStyleOptionButton option;
        initStyleOption(&option);
        option.rect = rect().adjusted(glyph.right() + 1 + caption_gap, 0, 0, 0);
        style()->drawControl(QStyle::CE_RadioButtonLabel, &option, &painter, this);
        focus_area = fontMetrics()
                         .boundingRect(option.rect, int(Qt::AlignLeft | Qt::AlignVCenter), text())
                         .adjusted(-1, -1, 1, 1)
                         .intersected(rect());
    }
    if (hasFocus())
        paint_focus_mark(painter, focus_area);
}

void OptionWidget::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const auto* form = dynamic_cast<const FormWidget*>(window());
    if (!form || (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right)) {
        QRadioButton::keyPressEvent(event);
        return;
    }
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    if (QAbstractButton* next = form->next_in_group(this, forward)) {
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        next->click(); // chosen, with its Click, whether it was chosen before or not
    }
}

bool OptionWidget::hitButton(const QPoint& pos) const
{
    return rect().contains(pos) || QRadioButton::hitButton(pos);
}

} // namespace platform::forms
