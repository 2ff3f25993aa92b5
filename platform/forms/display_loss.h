#pragma once
// The X server going away. Qt's X11 platform then ends the process itself (exit status 1),
// right after it says so through Qt's message handler: that message is the last moment at
// which everything of the program is still alive, so the watch acts on it. It acts on the
// state of the connection, whatever the message's words.

#include <functional>

namespace platform::forms {

// One at a time, on the windows' thread; nothing to watch on a platform other than X11.
class DisplayLossWatch {
public:
    // `lost` runs once, on the windows' thread, when a message comes after the connection broke.
    explicit DisplayLossWatch(std::function<void()> lost);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};

} // namespace platform::forms
