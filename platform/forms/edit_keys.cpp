// A text box's menu keys: Alt with a character and Shift+F10.

#include "platform/forms/edit_keys.h"

#include "platform/forms/virtual_keys.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform::forms {

namespace {

// As Qt places the Menu key's menu: at the middle of the caret.
void open_context_menu(QWidget& edit)
{
    const QPoint at = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, edit.mapToGlobal(at));
    QCoreApplication::sendEvent(&edit, &menu);
}

} // namespace

bool edit_control_key(QWidget& edit, QKeyEvent& event)
{
    if (is_menu_key(event) && !event.text().isEmpty()) {
        event.ignore(); // on to the window, whose menu bar has no mnemonic for it
        return true;
    }
    if (event.key() == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier) {
        open_context_menu(edit);
        event.accept();
        return true;
    }
    return false;
}

} // namespace platform::forms
