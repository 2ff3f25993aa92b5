// The menu bar's look: its style and its font.

#include "platform/forms/menu_bar.h"

#include "platform/forms/menu_bar_keys.h"

#include "platform/gdi/font.h"
#include "platform/gdi/font_engine.h"

#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace platform::forms {

namespace {

constexpr int bar_height = 19;  // pixels at 96 dpi, the platform's menu bar
constexpr int item_padding = 5; // pixels beside an item's text

// The bar in its palette's window colour, each item its text on the bar, the active one on
// the highlight; no frame, no margins, nothing else under the items.
class MenuBarStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_MenuBarPanelWidth:
        case PM_MenuBarVMargin:
        case PM_MenuBarHMargin:
        case PM_MenuBarItemSpacing:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1; // a lone Alt puts the bar in keyboard mode
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_MenuBarItem)
            return {size.width() + 2 * item_padding, bar_height};
        if (type == CT_MenuBar)
            return size;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuBarEmptyArea) {
            painter->fillRect(option->rect, option->palette.window());
            return;
        }
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item && element == CE_MenuBarItem) {
            draw_item(*item, *painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    void draw_item(const QStyleOptionMenuItem& item, QPainter& painter, const QWidget* widget) const
    {
        const bool enabled = item.state & State_Enabled;
        const bool active = enabled && (item.state & State_Selected);
        painter.fillRect(item.rect, active ? item.palette.highlight() : item.palette.window());
        QColor text = item.palette.color(QPalette::WindowText);
        if (!enabled)
            text = item.palette.color(QPalette::Disabled, QPalette::WindowText);
        else if (active)
            text = item.palette.color(QPalette::HighlightedText);
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::TextDontClip;
        if (!styleHint(SH_UnderlineShortcut, &item, widget, nullptr))
            flags |= Qt::TextHideMnemonic;
        painter.setPen(text);
        painter.drawText(item.rect, flags, item.text);
    }
};

} // namespace

QMenuBar* make_menu_bar(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    bar->setNativeMenuBar(false);
    // The classic menu font, tight enough for the menus to fit the window's width.
    StdFont font;
    font.name = "Tahoma";
    bar->setFont(qt_font_for(font));
    auto* style = new MenuBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
    keep_keyboard_mode(*bar, *window);
    return bar;
}

void use_menu_font(QMenu& menu, const QMenuBar& bar)
{
    menu.setFont(bar.font());
}

} // namespace platform::forms
