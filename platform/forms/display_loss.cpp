// Qt's message handler, chained, that notices a broken X connection.

#include "platform/forms/display_loss.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <atomic>
#include <utility>

namespace platform::forms {

namespace {

// What the handler reads. Messages come from any thread: past the first two fields, only the
// windows' thread reads, and only while a watch lives.
struct Watch {
    std::atomic<QtMessageHandler> previous {nullptr}; // kept once set, for messages under way
    std::atomic<QThread*> windows {nullptr};
    xcb_connection_t* connection = nullptr;
    std::function<void()> lost;
};

// Never destroyed: a message may come while the process's objects are being torn down.
Watch& watch()
{
    static Watch* const instance = new Watch;
    return *instance;
}

void on_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Watch& w = watch();
    if (const QtMessageHandler previous = w.previous.load())
        previous(type, context, text);
    if (QThread::currentThread() == w.windows.load() && w.lost && xcb_connection_has_error(w.connection))
        std::exchange(w.lost, nullptr)();
}

} // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> lost)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    Watch& w = watch();
    w.connection = x11->connection();
    w.lost = std::move(lost);
    w.previous = qInstallMessageHandler(on_message);
    w.windows = qGuiApp->thread();
}

DisplayLossWatch::~DisplayLossWatch()
{
    Watch& w = watch();
    if (!w.windows.load())
        return;
    w.windows = nullptr;
    qInstallMessageHandler(w.previous.load());
    w.lost = nullptr;
    w.connection = nullptr;
}

} // namespace platform::forms
