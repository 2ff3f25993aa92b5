#pragma once
// The X server going away. Qt's X11 platform then ends the process itself (exit status 1),
// right after it says so through Qt's message handler: that message is the last moment at
// which everything of the program is still alive, so the watch acts on it. It acts on the
// state of the connection, whatever the message's words: any other message leaves the windows
// alone.

#include <functional>

namespace platform::forms {

// One at a time, on the windows' thread.
class DisplayLossWatch {
public:
    // Watches the application's X11 connection; nothing to watch on another platform.
    explicit DisplayLossWatch(std::function<void()> lost);
    // `lost` runs once, on the windows' thread, at the first message of that thread that comes
    // while `broken` answers true; `broken` is asked only then.
    DisplayLossWatch(std::function<bool()> broken, std::function<void()> lost);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};

} // namespace platform::forms
