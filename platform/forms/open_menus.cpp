// The keys that close every open menu, wherever a menu comes from.

#include "platform/forms/open_menus.h"

#include "platform/forms/application_events.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace platform::forms {

namespace {

class MenuClosing final : public QObject {
public:
    explicit MenuClosing(QObject* application) : QObject(application)
    {
        watch_application_events(ApplicationWatcher::Menus, *this);
    }

protected:
    // Once the key reaches the menu itself: the window it comes through first is the keyboard
    // mode's to look at.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !qobject_cast<QMenu*>(watched) ||
            !toggles_menu_mode(static_cast<QKeyEvent&>(*event)))
            return false;
        close_menus();
        return true;
    }
};

} // namespace

bool toggles_menu_mode(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_F10 && key.modifiers() == Qt::NoModifier) || key.key() == Qt::Key_Alt;
}

void close_menus()
{
    // One that stays open, its close refused, ends the loop.
    for (QMenu* closed = nullptr;;) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu == closed)
            return;
        menu->close();
        closed = menu;
    }
}

void close_menus_by_keys()
{
    static QPointer<MenuClosing> closing;
    if (!closing && QCoreApplication::instance())
        closing = new MenuClosing(QCoreApplication::instance());
}

} // namespace platform::forms
