// The program's style: the classic style for the controls of its windows, the desktop's for the rest.
#include "platform/forms/program_style.h"

#include "platform/forms/classic_style.h"

#include <QMenu>

namespace platform::forms {

namespace {

// Whether `widget` lies in a classic area. A text box's context menu is a menu of the
// desktop's, as the menu bar's are.
bool wears_classic_style(const QWidget* widget)
{
    // The walk goes up from `widget` through its parents and stops at the first QMenu. So a menu,
    // and anything inside it, never counts as classic, even when the menu's parent lies in a
    // ClassicArea. A null widget, or one with no ClassicArea above it, gives false.
    for (; widget && !qobject_cast<const QMenu*>(widget); widget = widget->parentWidget())
        if (dynamic_cast<const ClassicArea*>(widget))
            return true;
    return false;
}

} // namespace

// m_classic is made here and parented to this style, so it is deleted with it.
ProgramStyle::ProgramStyle() : m_classic(new ClassicStyle)
{
    m_classic->setParent(this);
}

QStyle* ProgramStyle::style_of(const QWidget* widget) const
{
    // Calls that pass no widget go to the base style, the desktop's, because the walk finds
    // nothing.
    return wears_classic_style(widget) ? static_cast<QStyle*>(m_classic) : baseStyle();
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    // Like every override below, this one passes its arguments unchanged to the style chosen for
    // `widget`. Metrics, hints, sizes and painting of one widget therefore all come from the same
    // style.
    style_of(widget)->drawPrimitive(element, option, painter, widget);
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // A menu bar item, for example, has no ClassicArea above it and is drawn by the desktop's
    // style.
    style_of(widget)->drawControl(element, option, painter, widget);
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const
{
    // Complex controls such as a scroll bar inside a ClassicArea get both their painting and their
    // layout (subControlRect, hitTestComplexControl) from the classic style.
    style_of(widget)->drawComplexControl(control, option, painter, widget);
}

QRect ProgramStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    // Sub-element rectangles must come from the same style that paints the element, or the parts
    // would be placed by one style and drawn by the other.
    return style_of(widget)->subElementRect(element, option, widget);
}

QRect ProgramStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                   const QWidget* widget) const
{
    return style_of(widget)->subControlRect(control, option, part, widget);
}

QStyle::SubControl ProgramStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                       const QPoint& point, const QWidget* widget) const
{
    return style_of(widget)->hitTestComplexControl(control, option, point, widget);
}

QSize ProgramStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const
{
    // Size hints follow the chosen style too, so a classic control's layout size matches its
    // classic painting.
    return style_of(widget)->sizeFromContents(type, option, size, widget);
}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    return style_of(widget)->pixelMetric(metric, option, widget);
}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* data) const
{
    // Hints such as the ones a text box's context menu asks for go to the desktop's style, because
    // the menu stops the walk.
    return style_of(widget)->styleHint(hint, option, widget, data);
}

int ProgramStyle::layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                                Qt::Orientation orientation, const QStyleOption* option, const QWidget* widget) const
{
    return style_of(widget)->layoutSpacing(control1, control2, orientation, option, widget);
}

QPixmap ProgramStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const
{
    return style_of(widget)->standardPixmap(pixmap, option, widget);
}

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    return style_of(widget)->standardIcon(icon, option, widget);
}

// Only the QWidget overloads are routed. The palette and application overloads remain
// QProxyStyle's own through the using declarations.
void ProgramStyle::polish(QWidget* widget)
{
    style_of(widget)->polish(widget);
}

void ProgramStyle::unpolish(QWidget* widget)
{
    // Unpolishing goes to the style that the widget's place chooses at the time of the call.
    style_of(widget)->unpolish(widget);
}

} // namespace platform::forms
