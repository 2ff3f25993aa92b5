// The menu bar's keyboard mode: F10 beside Qt's own lone Alt, its end by F10 or Alt in a menu
// and by a loss of the focus, the focus that the bar borrows and gives back, and each key's
// release sent where its press went.

#include "platform/forms/menu_bar_keys.h"

#include "platform/forms/application_events.h"
#include "platform/forms/focus_loss.h"
#include "platform/forms/open_menus.h"

#include <QActionEvent>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>

#include <map>
#include <utility>

namespace platform::forms {

namespace {

// Watches the bar, its window, its menus and, while the bar has the focus, a menu of it is open
// or a key of the mode is on its way, the application's input. Every handler may see an event
// twice (as the application's filter and as the bar's, the window's or a menu's) and does
// nothing the second time.
class KeyboardMode final : public QObject {
public:
    KeyboardMode(QMenuBar& bar, QWidget& window) : QObject(&bar), m_bar(bar), m_window(window)
    {
        window.installEventFilter(this);
        bar.installEventFilter(this);
        // Qt's bar takes the focus for its keyboard mode from the control that has it.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (now == &m_bar && old && old != &m_bar && old->window() == &m_window)
                m_owner = old;
            watch();
        });
        // However briefly the window loses the focus, the mode ends: Qt may never tell.
        watch_focus_loss(window, *this, [this] {
            forget_keys();
            end_mode();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride: // every key reaches the window so first, unless a control takes it
            if (watched == &m_window)
                starting(static_cast<QKeyEvent&>(*event));
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (m_watching)
                return key(watched, static_cast<QKeyEvent&>(*event));
            break;
        case QEvent::MouseButtonPress:
            if (m_watching)
                pressed(watched, static_cast<QMouseEvent&>(*event));
            break;
        case QEvent::FocusOut:
            if (watched == &m_bar)
                bar_lost_focus(static_cast<QFocusEvent&>(*event).reason());
            m_start_key = 0;
            break;
        case QEvent::ActionAdded: // a menu of the bar: watched as it drops and closes
            if (QMenu* menu = static_cast<QActionEvent&>(*event).action()->menu(); menu && watched == &m_bar)
                menu->installEventFilter(this);
            break;
        case QEvent::Show:
        case QEvent::Hide:
            if (watched != &m_bar && watched != &m_window)
                watch();
            break;
        case QEvent::WindowDeactivate:
            if (watched == &m_window)
                forget_keys();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QMenu* dropped_menu() const
    {
        for (QAction* action : m_bar.actions())
            if (action->menu() && action->menu()->isVisible())
                return action->menu();
        return nullptr;
    }

    // F10 or Alt going down alone may start or end the mode when it comes up.
    void starting(const QKeyEvent& key)
    {
        if (m_simulating || !m_bar.isVisible() || dropped_menu())
            return;
        if (toggles_menu_mode(key)) {
            m_start_key = key.key();
            watch();
        }
    }

    bool key(QObject* watched, QKeyEvent& key)
    {
        if (m_start_key && key.key() != m_start_key) {
            m_start_key = 0; // not alone
        } else if (m_start_key && key.type() == QEvent::KeyRelease && !key.isAutoRepeat()) {
            // Qt's bar does this for Alt itself.
            if (std::exchange(m_start_key, 0) == Qt::Key_F10)
                toggle_keyboard_mode();
        }
        QWidget* widget = arriving(watched, key);
        if (!widget)
            return false;
        if (key.type() == QEvent::KeyRelease)
            return route_release(widget, key);
        m_pressed_at[key.key()] = widget;
        // F10 or Alt in a dropped menu, a submenu's too, ends the mode.
        if (toggles_menu_mode(key) && dropped_menu()) {
            end_mode();
            return true;
        }
        return false;
    }

    // A key event comes to its window first and then to the widget that takes it: that widget,
    // once, when the key is not repeated.
    QWidget* arriving(QObject* watched, const QKeyEvent& key)
    {
        if (key.isAutoRepeat())
            return nullptr;
        if (!watched->isWidgetType()) {
            m_arriving = &key;
            return nullptr;
        }
        if (&key != m_arriving)
            return nullptr; // on its way to a parent, or sent to the widget directly
        m_arriving = nullptr;
        return static_cast<QWidget*>(watched);
    }

    // A release that would reach another widget than its press goes to the press's instead.
    bool route_release(QWidget* widget, QKeyEvent& key)
    {
        const auto at = m_pressed_at.find(key.key());
        if (at == m_pressed_at.end())
            return false;
        const QPointer<QWidget> pressed = at->second;
        m_pressed_at.erase(at);
        watch();
        if (!pressed || pressed == widget)
            return false;
        QKeyEvent release(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                          key.nativeModifiers(), key.text());
        QCoreApplication::sendEvent(pressed, &release);
        key.accept();
        return true;
    }

    // A click in the window outside the bar's items ends the mode, as Escape does, when it
    // leaves the focus where it was.
    void pressed(QObject* watched, const QMouseEvent& mouse)
    {
        m_start_key = 0;
        if (!watched->isWidgetType() || !m_owner || !m_bar.hasFocus())
            return;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != &m_window || (widget == &m_bar && m_bar.actionAt(mouse.position().toPoint())))
            return;
        m_owner->setFocus(Qt::MenuBarFocusReason);
    }

    void bar_lost_focus(Qt::FocusReason reason)
    {
        if (reason == Qt::PopupFocusReason || !m_owner)
            return; // a menu opens: the mode goes on
        const QPointer<QWidget> owner = std::exchange(m_owner, nullptr);
        if (reason == Qt::MenuBarFocusReason)
            return; // back to its owner
        // Gone elsewhere: the owner loses it now, before the new widget gets it.
        QFocusEvent lost(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(owner, &lost);
        // The window went inactive: its owner has the focus again when it comes back.
        if (owner && reason == Qt::ActiveWindowFocusReason)
            owner->setFocus(reason);
    }

    // The keys that went down here come up in another program.
    void forget_keys()
    {
        m_start_key = 0;
        m_pressed_at.clear();
        watch();
    }

    // Every menu closes and the focus goes back where it was.
    void end_mode()
    {
        m_start_key = 0;
        close_menus();
        if (!m_bar.hasFocus())
            return;
        if (m_owner)
            m_owner->setFocus(Qt::MenuBarFocusReason);
        else
            m_bar.clearFocus(); // no control had it: the window keeps it
    }

    void toggle_keyboard_mode()
    {
        // Qt's bar knows only Alt for this: F10's release is handed to it as an Alt's, through
        // the window events it watches. A key event keeps the modifiers from before it, as the
        // window system reports them.
        m_simulating = true;
        QKeyEvent alt_down(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window, &alt_down);
        QKeyEvent alt_up(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QCoreApplication::sendEvent(&m_window, &alt_up);
        m_simulating = false;
    }

    // The application's events come here only while the mode needs them.
    void watch()
    {
        const bool needed = m_start_key != 0 || m_bar.hasFocus() || dropped_menu() || !m_pressed_at.empty();
        if (needed == m_watching)
            return;
        m_watching = needed;
        if (needed)
            watch_application_events(ApplicationWatcher::MenuKeys, *this);
        else
            stop_watching_application_events(*this);
    }

    QMenuBar& m_bar;
    QWidget& m_window;
    QPointer<QWidget> m_owner;                      // whose focus the bar holds
    int m_start_key = 0;                            // F10 or Alt, down alone
    bool m_simulating = false;
    bool m_watching = false;
    const QEvent* m_arriving = nullptr;             // a key event between its window and its widget
    std::map<int, QPointer<QWidget>> m_pressed_at; // a key that is down: where its press went
};

} // namespace

void keep_keyboard_mode(QMenuBar& bar, QWidget& window)
{
    new KeyboardMode(bar, window);
}

} // namespace platform::forms
