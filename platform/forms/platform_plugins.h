#pragma once
// Which platforms Qt can start here, known before the application object is made: the keys of
// the platform plugins it would look through, read from their metadata without loading them.

#include <set>
#include <string>

namespace platform::forms {

// Lower-case keys ("xcb", "offscreen", "wayland" when Qt's Wayland plugin is installed): the
// plugins in `plugin_path` (-platformpluginpath, or QT_QPA_PLATFORM_PLUGIN_PATH), in
// "platforms" under each of Qt's library paths (QT_PLUGIN_PATH's, Qt's own plugin directory,
// the program's directory), and those built into the program.
std::set<std::string> installed_platforms(const std::string& plugin_path);

} // namespace platform::forms
