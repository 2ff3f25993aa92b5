#pragma once
// Whether the display the program is to show on can be opened, asked before the application
// object is made: Qt aborts, and dumps core, when its window system cannot start.

#include <string>

namespace platform::forms {

// Why no display can be opened for the platform that the arguments (-platform, -display) and
// the environment (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY) choose, naming each display
// tried; empty when one opens, or when a platform chosen needs none (offscreen, say).
std::string unopenable_display(int argc, char** argv);

} // namespace platform::forms
