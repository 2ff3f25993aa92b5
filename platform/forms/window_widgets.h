#pragma once
// The map from window handles to the Qt widgets that show them: the forms run time registers
// its windows and controls here, and the tooltip calls and the control host look them up.

#include "platform/host/window.h"

class QWidget;

namespace platform::forms {

// The widget that shows a window, kept until the widget is destroyed or the handle dies.
void register_window_widget(HWND window, QWidget* widget);
QWidget* widget_of(HWND window);

// Whether the window a widget shows is enabled, with every window it lies in: a hosted
// control as its host says. A disabled window gets no mouse, so it shows no tip either.
bool window_enabled(const QWidget& widget);

} // namespace platform::forms
