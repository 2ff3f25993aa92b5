// The end of the session: who asks for it, and when the windows go.

#include "platform/forms/session_end.h"

#include "platform/forms/application_events.h"
#include "platform/forms/display_loss.h"
#include "platform/forms/download_wait.h"
#include "platform/forms/forms.h"
#include "platform/forms/session_signals.h"
#include "platform/services/http.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QThread>
#include <QTimer>

namespace platform::forms {

namespace {

// How often the end looks again while a handler is under way.
constexpr int retry_ms = 20;

// The message box that the handler under way waits in is answered, so that the handler goes
// on to its end.
void answer_modal_window()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else if (modal)
        modal->close();
}

// An event loop inside the main one: a handler's message box, or a drag under way.
bool nested_loop()
{
    return QThread::currentThread()->loopLevel() > 1;
}

} // namespace

SessionEnd::SessionEnd(Forms& forms) : m_forms(forms)
{
    m_signals = new SessionSignals(this, [this] { request(); });
    // The session manager's die message comes as a quit, and so does Qt's own at the end of the
    // session: taken on its way to the application, which would close each window itself, any
    // of them free to refuse. The request to save (commitDataRequest) comes for a checkpoint
    // too, and is left alone.
    watch_application_events(ApplicationWatcher::SessionEnd, *this);
    // A quit that came some other way: the loop has ended, so nothing is under way.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_forms.ended())
            m_forms.end_session();
    });
    m_display_loss = std::make_unique<DisplayLossWatch>([this] { m_forms.unload_without_display(); });
}

SessionEnd::~SessionEnd()
{
    delete m_signals; // first: no signal may give the downloads up once they are let go
    set_http_abandoned(false);
}

void SessionEnd::request()
{
    if (std::exchange(m_requested, true))
        return;
    // The handler under way runs to its end without waiting for the network.
    set_http_abandoned(true);
    after_handler(this, [this] { attempt(); });
}

// A quit while the windows are loaded ends the session as a logout does, windows unloaded with
// their handlers; the program's own quit, once they have gone, goes through.
bool SessionEnd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || m_forms.ended())
        return false;
    request();
    return true;
}

void SessionEnd::attempt()
{
    if (m_forms.ended())
        return;
    if (m_forms.handler_running() || nested_loop()) {
        answer_modal_window();
        attempt_later();
        return;
    }
    m_forms.end_session();
}

void SessionEnd::attempt_later()
{
    QTimer::singleShot(retry_ms, this, [this] { after_handler(this, [this] { attempt(); }); });
}

} // namespace platform::forms
