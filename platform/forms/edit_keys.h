#pragma once
// The keys a text box answers as the platform's edit control does, before its own editing:
// Alt with a character is the menu bar's and types nothing, and Shift+F10 opens the box's
// context menu at the caret, where the Menu key opens it.

class QKeyEvent;
class QWidget;

namespace platform::forms {

// True when `event`, pressed in `edit`, was such a key and has been dealt with.
bool edit_control_key(QWidget& edit, QKeyEvent& event);

} // namespace platform::forms
