#pragma once
// The program's open menus, a menu bar's and a text box's alike: F10 or Alt going down in one
// closes every one of them, as on the platform, and the next keys reach the control that has
// the focus. A menu bar's keyboard mode ends with them (menu_bar_keys.h).

class QKeyEvent;

namespace platform::forms {

// Whether `key` is F10 alone, or Alt: the keys that start the menu mode, and end it.
bool toggles_menu_mode(const QKeyEvent& key);
// Every open menu closes, the last opened first.
void close_menus();
// Closes the menus on those keys where no menu bar's keyboard mode does; the forms run time
// does it, and doing it again changes nothing.
void close_menus_by_keys();

} // namespace platform::forms
