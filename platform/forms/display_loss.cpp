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
    std::function<bool()> broken;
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
    if (QThread::currentThread() == w.windows.load() && w.lost && w.broken())
        std::exchange(w.lost, nullptr)();
}

std::function<bool()> x11_connection_broken()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* const connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    return [connection] { return xcb_connection_has_error(connection) != 0; };
}

} // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> lost)
    : DisplayLossWatch(x11_connection_broken(), std::move(lost))
{
}

DisplayLossWatch::DisplayLossWatch(std::function<bool()> broken, std::function<void()> lost)
{
    if (!broken || !QCoreApplication::instance())
        return;
    Watch& w = watch();
    w.broken = std::move(broken);
    w.lost = std::move(lost);
    w.previous = qInstallMessageHandler(on_message);
    w.windows = QCoreApplication::instance()->thread();
}

DisplayLossWatch::~DisplayLossWatch()
{
    Watch& w = watch();
    if (!w.windows.load())
        return;
    w.windows = nullptr;
    qInstallMessageHandler(w.previous.load());
    w.lost = nullptr;
    w.broken = nullptr;
}

} // namespace platform::forms
