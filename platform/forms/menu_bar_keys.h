#pragma once
// The menu bar's keyboard mode as the platform keeps it: F10 puts the bar in it as a lone Alt
// does; F10 or Alt in a dropped menu closes every menu and ends it, as does the window losing
// the focus, however briefly; the control that had the focus only lends it to the bar, has it
// back however the mode ends and hears of it first when the focus goes elsewhere; and each key
// comes up where it went down, so a control gets the release of the F10 or Alt it got the
// press of, and none of the Escape or the F10 that the bar or a menu took.

class QMenuBar;
class QWidget;

namespace platform::forms {

// Keeps the keyboard mode of `bar`, the menu bar of `window`, for as long as the bar lives.
void keep_keyboard_mode(QMenuBar& bar, QWidget& window);

} // namespace platform::forms
