#pragma once
// The desktop's end of the session is the platform's: SIGTERM, SIGHUP and SIGINT (what a
// logout sends), the session manager's word that the session ends (its die message, which Qt
// turns into a quit), or any other quit while windows are loaded, unload every loaded window
// with its handlers and end the program, which exits with status 0. Like all input, the end
// waits for the handler under way, but that handler goes on at once: its download is given up
// and every later one fails at once, and a message box it waits in is answered. The session
// manager's request to save (for a checkpoint, or for a logout that may yet be cancelled) ends
// nothing. When the X server goes away, Qt ends the process itself; each loaded window's
// Form_Unload runs before, without touching the display.

#include <QObject>

#include <memory>

namespace platform::forms {

class DisplayLossWatch;
class Forms;
class SessionSignals;

// One for the program, made after its windows' registry and gone before it. Downloads work
// again once it has gone.
class SessionEnd final : public QObject {
public:
    explicit SessionEnd(Forms& forms);
    ~SessionEnd() override;

    // Ends the session, once: from the event loop, when no handler of the program is under way.
    void request();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attempt();
    void attempt_later();

    Forms& m_forms;
    bool m_requested = false;
    SessionSignals* m_signals = nullptr;
    std::unique_ptr<DisplayLossWatch> m_display_loss;
};

} // namespace platform::forms
