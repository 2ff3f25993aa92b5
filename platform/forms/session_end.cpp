// The end of the session: who asks for it, and when the windows go.

#include "platform/forms/session_end.h"

#include "platform/forms/display_loss.h"
#include "platform/forms/download_wait.h"
#include "platform/forms/forms.h"
#include "platform/forms/session_signals.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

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
    new SessionSignals(this, [this] { request(); });
#if QT_CONFIG(sessionmanager)
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { request(); });
#endif
    // A quit that came some other way: the loop has ended, so nothing is under way.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_forms.ended())
            m_forms.end_session();
    });
    m_display_loss = std::make_unique<DisplayLossWatch>([this] { m_forms.unload_without_display(); });
}

SessionEnd::~SessionEnd() = default;

void SessionEnd::request()
{
    if (std::exchange(m_requested, true))
        return;
    after_handler(this, [this] { attempt(); });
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
