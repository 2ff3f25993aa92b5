// The X server's FocusOut events of a window, read before Qt folds them away.

#include "platform/forms/focus_loss.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <utility>

namespace platform::forms {

namespace {

// The focus going away from the window itself, not into a window inside it, nor a report
// only of where the pointer is; not a grab starting or ending, which leaves it where it is.
bool leaves(const xcb_focus_out_event_t& event)
{
    const bool moved = event.mode == XCB_NOTIFY_MODE_NORMAL || event.mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
    return moved && event.detail != XCB_NOTIFY_DETAIL_INFERIOR && event.detail != XCB_NOTIFY_DETAIL_POINTER;
}

class FocusLossWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    FocusLossWatch(QWidget& window, QObject& owner, std::function<void()> lost)
        : QObject(&owner), m_window(&window), m_lost(std::move(lost))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FocusLossWatch() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !m_window)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_FOCUS_OUT)
            return false;
        const auto* focus = static_cast<const xcb_focus_out_event_t*>(message);
        const WId window = m_window->internalWinId();
        if (window && focus->event == window && leaves(*focus))
            m_lost();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_lost;
};

} // namespace

void watch_focus_loss(QWidget& window, QObject& owner, std::function<void()> lost)
{
    new FocusLossWatch(window, owner, std::move(lost));
}

} // namespace platform::forms
