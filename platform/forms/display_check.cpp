// The platforms Qt would try, in its order, each tried first.

#include "platform/forms/display_check.h"

#include "platform/forms/platform_plugins.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform::forms {

namespace {

// A Qt option's value; Qt takes its options with one dash or two.
std::string option(int argc, char** argv, std::string_view name)
{
    // The loop stops one short of the end because an option needs a value after it: a trailing
    // "-platform" with nothing after it yields empty, and the first match wins.
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        // A double-dash argument loses one dash, so "--platform" compares equal to "-platform";
        // callers pass names with a single dash.
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg == name)
            return argv[i + 1];
    }
    return {};
}

// "wayland;xcb:option=value" as the names Qt tries in turn.
std::vector<std::string> platform_names(std::string_view list)
{
    // For example, "wayland;;xcb:foo=1" gives "wayland" then "xcb": empty entries are skipped and
    // anything after a colon is dropped.
    std::vector<std::string> names;
    while (!list.empty()) {
        const size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (!entry.empty())
            names.emplace_back(entry.substr(0, entry.find(':')));
        // When no ';' is left, the whole rest is consumed, which ends the loop.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    }
    return names;
}

std::string lower(std::string text)
{
    // Only ASCII letters change, whatever the locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// What Qt tries without a choice made: Wayland first in a Wayland session, then X11.
std::vector<std::string> desktop_platforms()
{
    // Either variable alone marks a Wayland session; X11 stays second, as the fallback.
    if (!environment("WAYLAND_DISPLAY").empty() || environment("XDG_SESSION_TYPE") == "wayland")
        return {"wayland", "xcb"};
    return {"xcb"};
}

std::string missing_plugin(const std::string& name, const std::set<std::string>& installed)
{
    std::string listed;
    for (const std::string& key : installed)
        listed += (listed.empty() ? "" : ", ") + key;
    // For example, "eglfs" with {"wayland", "xcb"} installed reads: Qt has no platform plugin
    // "eglfs" (it has wayland, xcb).
    return "Qt has no platform plugin " + quoted(name) + " (it has " + (listed.empty() ? "none" : listed) + ")";
}

std::string joined(const std::vector<std::string>& failures)
{
    std::string text;
    for (const std::string& failure : failures)
        text += (text.empty() ? "" : "; ") + failure;
    return text;
}

} // namespace

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string quoted(const std::string& text)
{
    return '"' + text + '"';
}

std::string seconds(std::chrono::milliseconds span)
{
    // Rounds to the nearest tenth of a second: 5000 ms is 50 tenths, giving "5 s"; 1250 ms is 13
    // tenths, giving "1.3 s".
    const auto tenths = (span.count() + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text.append(".").append(std::to_string(tenths % 10));
    return text.append(" s");
}

DisplayCheck::DisplayCheck(int argc, char** argv, std::optional<std::set<std::string>> installed,
                           std::chrono::milliseconds answer_limit)
{
    // An argument overrides its environment variable, and chosen_by and x_named_by record which
    // one was used so that messages name it.
    std::string chosen = option(argc, argv, "-platform");
    const char* chosen_by = chosen.empty() ? "QT_QPA_PLATFORM" : "-platform";
    if (chosen.empty())
        chosen = environment("QT_QPA_PLATFORM");
    std::string x_display = option(argc, argv, "-display");
    const char* x_named_by = x_display.empty() ? "DISPLAY" : "-display";
    if (x_display.empty())
        x_display = environment("DISPLAY");
    const std::vector<std::string> names = chosen.empty() ? desktop_platforms() : platform_names(chosen);
    // Only an explicit choice gets here, such as ";;", because desktop_platforms never returns an
    // empty list.
    if (names.empty()) {
        m_problem = std::string(chosen_by) + " holds " + quoted(chosen) + ", which names no platform";
        return;
    }
    // With nothing chosen, a single name means no Wayland session was found, so without an X
    // display nothing is left to try.
    if (chosen.empty() && x_display.empty() && names.size() == 1) { // no Wayland session either
        m_problem = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return;
    }
    // A caller may pass the keys itself; otherwise they come from the plugin path given by the
    // argument, or else by the environment.
    if (!installed) {
        std::string plugin_path = option(argc, argv, "-platformpluginpath");
        installed = installed_platforms(plugin_path.empty() ? environment("QT_QPA_PLATFORM_PLUGIN_PATH") : plugin_path);
    }

    std::vector<std::string> failures;
    for (const std::string& name : names) {
        const std::string key = lower(name); // Qt finds a plugin by its key in any case
        ProbeResult result;
        if (!installed->contains(key)) {
            result = {ProbeResult::Fails, missing_plugin(name, *installed)};
        } else if (key == "xcb") {
            m_x = std::make_unique<XProbe>(x_display, x_named_by, answer_limit);
            result = m_x->result();
        } else if (key.starts_with("wayland")) {
            result = probe_wayland(answer_limit);
        } else {
            result = {ProbeResult::Opens, {}}; // a platform that needs no display of ours
        }
        // The first platform that opens ends the check, leaving m_problem empty.
        if (result.outcome == ProbeResult::Opens)
            return;
        failures.push_back(result.problem);
        // A Stops outcome ends the search, and the failures gathered so far, this one included,
        // make the message.
        if (result.outcome == ProbeResult::Stops)
            break;
    }
    m_problem = joined(failures);
}

DisplayCheck::~DisplayCheck() = default;

} // namespace platform::forms
