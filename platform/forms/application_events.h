#pragma once
// The forms run time's one application-wide event filter. The watchers below see, through
// their eventFilter, every event of the windows' thread before the object it is for, each only
// while it watches, always in this order; one that takes an event (returns true) ends its way.
//
// Those that take events come before those that only look, so that none hears of an event
// another then takes away; beyond that no watcher relies on another's place, as each takes
// events no other looks at. The keyboard mode comes before the other menus, so that F10 or Alt
// in one of a bar's menus ends the mode as it closes them, and before the capture: a press
// ends the mode, the focus back with its control, before the control holding the capture
// hears of the move to it.
//
// A watcher started while an event is on its way sees the events after it; one stopped sees
// no more, that one included. Qt's own widgets add filters of theirs for a moment (a menu bar
// while Alt is down, a drag under way), which come before this one; one added while this one
// is asked makes Qt ask it again for the same event, since Qt walks its list as it prepends to
// it: every watcher does nothing the second time.

class QObject;

namespace platform::forms {

enum class ApplicationWatcher {
    DownloadWait, // while a transfer holds the thread: refuses a drop, which cannot wait
    SessionEnd,   // always: takes the application's quit, which ends the session
    MenuKeys,     // while a menu bar's keyboard mode needs the input: the keys it ends or sends elsewhere
    Menus,        // always: F10 or Alt in any other open menu closes it
    Capture,      // while a control holds the capture: the pointer as other widgets see it
    Cursor,       // while SetCursor's shape shows: a window's pointer move hands the cursor back
};

// `watcher` sees the application's events at its place until it stops or goes; watching
// again changes nothing.
void watch_application_events(ApplicationWatcher place, QObject& watcher);
void stop_watching_application_events(QObject& watcher);

} // namespace platform::forms
