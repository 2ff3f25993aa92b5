#pragma once
// A window losing the window system's input focus, however briefly. Qt reports a window's
// deactivation only once the focus has stayed away for a moment, and a focus that comes
// straight back is no change at all to it; the platform's menu mode ends with any loss. Seen
// on X11; elsewhere Qt's deactivation is all there is.

#include <functional>

class QObject;
class QWidget;

namespace platform::forms {

// Calls `lost` each time the input focus leaves the top-level `window` for another window,
// for as long as `owner` lives. A keyboard grab (a menu's, the window manager's) is no loss,
// but the focus moving on while one lasts is.
void watch_focus_loss(QWidget& window, QObject& owner, std::function<void()> lost);

} // namespace platform::forms
