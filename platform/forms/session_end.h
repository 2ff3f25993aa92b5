#pragma once
// The desktop's end of the session is the platform's: SIGTERM, SIGHUP and SIGINT (what a
// logout sends), and the session manager's request to save before it ends the session, unload
// every loaded window with its handlers and end the program, which exits with status 0. Like
// all input, the end waits for the handler under way: a download's handler returns first, and
// a message box a handler waits in is answered. When the X server goes away, Qt ends the
// process itself; each loaded window's Form_Unload runs before, without touching the display.

#include <QObject>

#include <memory>

namespace platform::forms {

class DisplayLossWatch;
class Forms;

// One for the program, made after its windows' registry and gone before it.
class SessionEnd final : public QObject {
public:
    explicit SessionEnd(Forms& forms);
    ~SessionEnd() override;

    // Ends the session, once: from the event loop, when no handler of the program is under way.
    void request();

private:
    void attempt();
    void attempt_later();

    Forms& m_forms;
    bool m_requested = false;
    std::unique_ptr<DisplayLossWatch> m_display_loss;
};

} // namespace platform::forms
