// A one-line box's paste, middle-button paste, menu paste and drop: the first line of each;
// and the keys it leaves to the menus.
#include "platform/forms/one_line_edit.h"

#include "platform/forms/edit_keys.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace platform::forms {

namespace {

// `text` up to its first carriage return or line feed.
QString first_line(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' || text[i] == u'\n')
            return text.left(i);
    return text;
}

} // namespace

// As Qt's own paste, nothing changes when nothing comes and no selection is to go.
void OneLineEdit::paste_from(QClipboard::Mode mode)
{
    const QString line = first_line(QGuiApplication::clipboard()->text(mode));
    if (!isReadOnly() && (!line.isEmpty() || hasSelectedText()))
        insert(line);
}

void OneLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (edit_control_key(*this, *event))
        return;
    if (!event->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Ctrl+Shift+Insert pastes the X selection, as in Qt's own boxes.
    const bool selection = event->key() == Qt::Key_Insert &&
                           event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                           QGuiApplication::clipboard()->supportsSelection();
    paste_from(selection ? QClipboard::Selection : QClipboard::Clipboard);
    event->accept();
}

// The middle button pastes the X selection where the desktop has one.
void OneLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    if (!isReadOnly()) {
        deselect();
        paste_from(QClipboard::Selection);
    }
    event->accept();
}

// Qt's menu, its paste item ours.
void OneLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* action : menu->actions())
        if (QObject::disconnect(action, SIGNAL(triggered()), this, SLOT(paste())))
            connect(action, &QAction::triggered, this, [this] { paste_from(QClipboard::Clipboard); });
    menu->popup(event->globalPos());
}

// Qt's drop, of the first line. Of several lines the box takes a copy, so that the source
// keeps the lines the box leaves; a drop that would bring nothing is refused.
void OneLineEdit::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    const QString text = data && data->hasText() ? data->text() : QString();
    const QString line = first_line(text);
    if (line.size() == text.size()) {
        QLineEdit::dropEvent(event);
        return;
    }
    if (line.isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    QMimeData one;
    one.setText(line);
    QDropEvent copy(event->position(), Qt::CopyAction, &one, event->buttons(), event->modifiers());
    QLineEdit::dropEvent(&copy);
    event->setDropAction(Qt::CopyAction);
    event->setAccepted(copy.isAccepted());
}

} // namespace platform::forms
