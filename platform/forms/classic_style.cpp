// The standard controls' classic style: edges, the combo box's drop button, scroll bars.
#include "platform/forms/classic_style.h"

#include "platform/forms/classic_palette.h"
#include "platform/forms/classic_shapes.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace platform::forms {

namespace {

constexpr int edge = ClassicStyle::edge_width;
constexpr int bar_width = ClassicStyle::scroll_bar_width;

// The parts of a scroll bar along its length, from its start: the arrow buttons at both
// ends, the track between them and the thumb in the track, with the track's pages before
// and after the thumb.
struct ScrollBarParts {
    int arrow = 0;    // each arrow button's length
    int track = 0;    // the track's length
    int thumb_at = 0; // the thumb's start in the track
    int thumb = 0;    // its length; 0 when there is none
};

// The arrow buttons are as long as the bar is wide, or share a shorter bar between them. The
// thumb's length is the track's share that the visible part is of the whole, never less than
// the minimum thumb; a bar with nothing to scroll, disabled, or whose track is shorter than
// the minimum thumb shows none.
ScrollBarParts scroll_bar_parts(const QStyleOptionSlider& bar)
{
    ScrollBarParts parts;
    const int length = bar.orientation == Qt::Horizontal ? bar.rect.width() : bar.rect.height();
    parts.arrow = std::min(bar_width, length / 2);
    parts.track = length - 2 * parts.arrow;
    const bool scrolls = bar.maximum > bar.minimum && (bar.state & QStyle::State_Enabled);
    if (!scrolls || parts.track < ClassicStyle::min_thumb)
        return parts;
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    const qint64 share = qint64(parts.track) * std::max(bar.pageStep, 0) / (range + std::max(bar.pageStep, 0));
    parts.thumb = int(std::clamp<qint64>(share, ClassicStyle::min_thumb, parts.track));
    parts.thumb_at = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                     parts.track - parts.thumb, bar.upsideDown);
    return parts;
}

// The piece of the bar from `start` along its length, `length` long, its whole width across.
QRect along(const QStyleOptionSlider& bar, int start, int length)
{
    const QRect& r = bar.rect;
    if (bar.orientation == Qt::Horizontal)
        return {r.x() + start, r.y(), length, r.height()};
    return {r.x(), r.y() + start, r.width(), length};
}

QRect scroll_bar_part(const QStyleOptionSlider& bar, QStyle::SubControl part)
{
    const ScrollBarParts p = scroll_bar_parts(bar);
    const int length = bar.orientation == Qt::Horizontal ? bar.rect.width() : bar.rect.height();
    const int thumb_end = p.arrow + p.thumb_at + p.thumb;
    switch (part) {
    case QStyle::SC_ScrollBarSubLine: return along(bar, 0, p.arrow);
    case QStyle::SC_ScrollBarAddLine: return along(bar, length - p.arrow, p.arrow);
    case QStyle::SC_ScrollBarGroove: return along(bar, p.arrow, p.track);
    case QStyle::SC_ScrollBarSlider: return along(bar, p.arrow + p.thumb_at, p.thumb);
    case QStyle::SC_ScrollBarSubPage: return along(bar, p.arrow, p.thumb_at);
    case QStyle::SC_ScrollBarAddPage: return along(bar, thumb_end, p.arrow + p.track - thumb_end);
    default: return {};
    }
}

// A part is held while the mouse that pressed it stays on it.
void draw_scroll_bar(const QStyleOptionSlider& bar, QPainter& painter)
{
    const auto held = [&](QStyle::SubControl part) {
        return (bar.activeSubControls & part) && (bar.state & QStyle::State_Sunken);
    };
    const auto button = [&](QStyle::SubControl part) {
        return !(bar.state & QStyle::State_Enabled) ? ButtonState::inactive
               : held(part)                         ? ButtonState::pushed
                                                    : ButtonState::normal;
    };
    const bool horizontal = bar.orientation == Qt::Horizontal;
    for (const QStyle::SubControl line : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const bool sub = line == QStyle::SC_ScrollBarSubLine;
        const ArrowDirection direction = horizontal ? (sub ? ArrowDirection::left : ArrowDirection::right)
                                                    : (sub ? ArrowDirection::up : ArrowDirection::down);
        paint_arrow_button(painter, scroll_bar_part(bar, line), direction, button(line));
    }
    for (const QStyle::SubControl page : {QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage})
        paint_track(painter, scroll_bar_part(bar, page), held(page));
    if (const QRect thumb = scroll_bar_part(bar, QStyle::SC_ScrollBarSlider); !thumb.isEmpty())
        paint_thumb(painter, thumb);
}

// The drop button lies inside the client edge at the right, as wide as a scroll bar; the
// edit field leaves a pixel free inside the edge, and one before the button.
QRect combo_part(const QStyleOptionComboBox& combo, QStyle::SubControl part)
{
    const int frame = combo.frame ? edge : 0;
    const QRect inside = combo.rect.adjusted(frame, frame, -frame, -frame);
    const QRect button(inside.right() + 1 - bar_width, inside.top(), bar_width, inside.height());
    switch (part) {
    case QStyle::SC_ComboBoxArrow: return button;
    case QStyle::SC_ComboBoxEditField:
        return QRect(QPoint(inside.left() + 1, inside.top() + 1), QPoint(button.left() - 2, inside.bottom() - 1));
    case QStyle::SC_ComboBoxFrame:
    case QStyle::SC_ComboBoxListBoxPopup: return combo.rect;
    default: return {};
    }
}

// Pushed only while the mouse holds it: the list it opened stays when the button comes up.
void draw_combo_box(const QStyleOptionComboBox& combo, QPainter& painter)
{
    const int frame = combo.frame ? edge : 0;
    painter.fillRect(combo.rect.adjusted(frame, frame, -frame, -frame), combo.palette.brush(QPalette::Base));
    if (combo.frame)
        paint_edge(painter, combo.rect, sunken_edge);
    if (!(combo.subControls & QStyle::SC_ComboBoxArrow))
        return;
    const bool held = (combo.activeSubControls & QStyle::SC_ComboBoxArrow) && (combo.state & QStyle::State_Sunken) &&
                      (QGuiApplication::mouseButtons() & Qt::LeftButton);
    const ButtonState state = !(combo.state & QStyle::State_Enabled) ? ButtonState::inactive
                              : held                                   ? ButtonState::pushed
                                                                       : ButtonState::normal;
    paint_arrow_button(painter, combo_part(combo, QStyle::SC_ComboBoxArrow), ArrowDirection::down, state);
}

// A combo box's open list: its parent is the combo box.
QComboBox* list_owner(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->isWindow() ? qobject_cast<QComboBox*>(widget->parentWidget()) : nullptr;
}

} // namespace

ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create("Windows")) {}

void ClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    switch (element) {
    case PE_PanelLineEdit:
        // The back colour fills only inside the edge.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            const int line = frame->lineWidth > 0 ? edge : 0;
            painter->fillRect(option->rect.adjusted(line, line, -line, -line), option->palette.brush(QPalette::Base));
            if (line > 0)
                paint_edge(*painter, option->rect, sunken_edge);
        }
        break;
    case PE_FrameLineEdit:
        paint_edge(*painter, option->rect, sunken_edge);
        break;
    case PE_Frame:
        if (option->state & State_Sunken)
            paint_edge(*painter, option->rect, sunken_edge);
        else
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        break;
    case PE_PanelScrollAreaCorner:
        painter->fillRect(option->rect, classic_colour(COLOR_BTNFACE));
        break;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        break;
    }
    painter->restore();
}

void ClassicStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (bar && control == CC_ScrollBar)
        draw_scroll_bar(*bar, *painter);
    else if (combo && control == CC_ComboBox)
        draw_combo_box(*combo, *painter);
    else
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    painter->restore();
}

QRect ClassicStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                   const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (bar && control == CC_ScrollBar)
        return scroll_bar_part(*bar, part);
    if (combo && control == CC_ComboBox)
        return combo_part(*combo, part);
    return QProxyStyle::subControlRect(control, option, part, widget);
}

int ClassicStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_DefaultFrameWidth:
    case PM_ComboBoxFrameWidth: return edge;
    case PM_ScrollBarExtent: return bar_width;
    case PM_ScrollBarSliderMin: return min_thumb;
    case PM_ScrollView_ScrollBarSpacing:
    case PM_ScrollView_ScrollBarOverlap: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ClassicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* data) const
{
    switch (hint) {
    case SH_ScrollView_FrameOnlyAroundContents: // the scroll bars lie inside the edge
    case SH_ComboBox_Popup:                     // a list under the box, not a menu over it
    case SH_ScrollBar_Transient:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
}

// The combo box draws its button again when the mouse lets go over its open list.
void ClassicStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (list_owner(widget))
        widget->installEventFilter(this);
}

void ClassicStyle::unpolish(QWidget* widget)
{
    if (list_owner(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool ClassicStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        if (QComboBox* combo = list_owner(watched))
            combo->update();
    return QProxyStyle::eventFilter(watched, event);
}

} // namespace platform::forms
