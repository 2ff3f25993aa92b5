// The map from window handles to the widgets that show them.

#include "platform/forms/window_widgets.h"

#include "platform/forms/user_control_widget.h"

#include <QObject>
#include <QWidget>

#include <map>

namespace platform::forms {

namespace {

// Process-wide, like the window handles it hangs on.
std::map<HWND, QWidget*>& widgets()
{
    // A function-local static, built on first use.
    static std::map<HWND, QWidget*> instance;
    return instance;
}

} // namespace

void register_window_widget(HWND window, QWidget* widget)
{
    // A null widget or a dead handle is not registered. Registering a handle again replaces its
    // widget.
    if (!widget || !IsWindow(window))
        return;
    widgets()[window] = widget;
    // The entry is erased only if it still points to this widget, so a handle that was
    // re-registered keeps its newer widget.
    QObject::connect(widget, &QObject::destroyed, [window, widget] {
        if (auto it = widgets().find(window); it != widgets().end() && it->second == widget)
            widgets().erase(it);
    });
}

QWidget* widget_of(HWND window)
{
    // A dead handle gives null even if its entry is still in the map.
    if (!IsWindow(window))
        return nullptr;
    auto it = widgets().find(window);
    return it == widgets().end() ? nullptr : it->second;
}

bool window_enabled(const QWidget& widget)
{
    if (!widget.isEnabled())
        return false;
    // Walks from the widget itself up through its parents; any hosted control whose host is
    // disabled makes the whole chain disabled.
    for (const QWidget* w = &widget; w; w = w->parentWidget())
        if (const auto* hosted = dynamic_cast<const UserControlWidget*>(w); hosted && !hosted->host_enabled())
            return false;
    return true;
}

} // namespace platform::forms
