#pragma once
// Whether the display the program is to show on can be opened, asked before the application
// object is made: Qt aborts, and dumps core, when its window system cannot start, and waits
// for ever on a display that takes the connection and never answers.

#include "platform/forms/display_probe.h"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace platform::forms {

// The platforms that the arguments (-platform, -display, -platformpluginpath) and the
// environment (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE) choose, tried in
// Qt's order: a platform whose plugin is not installed fails; one that needs no display of
// ours (offscreen, say) opens; a display is probed, within `answer_limit`. A display that would
// make Qt wait for ever, or abort, ends the check there; any other failure goes on to the next
// platform, as Qt does. An X display that opens keeps the probe's connection until the check
// goes: make the application object first.
class DisplayCheck {
public:
    // `installed`: the platform plugins' keys; by default those Qt would find.
    DisplayCheck(int argc, char** argv, std::optional<std::set<std::string>> installed = std::nullopt,
                 std::chrono::milliseconds answer_limit = DISPLAY_ANSWER_LIMIT);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // Why no display can be opened, naming each one tried, on one line; empty when one opens.
    const std::string& problem() const { return m_problem; }

private:
    std::string m_problem;
    std::unique_ptr<XProbe> m_x;
};

} // namespace platform::forms
