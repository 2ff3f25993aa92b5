// MsgBox's modal message box on Qt.

#include "platform/forms/message_box.h"

#include "platform/forms/conversions.h"
#include "platform/forms/form_widget.h"

#include <QMessageBox>

namespace platform::forms {

namespace {

// Only bits 0x70 of the flags choose the icon, where the four icon values lie. For example, 48 |
// vbMsgBoxSetForeground masks to 48 and shows Warning, while 80 masks to 0x50, matches no case and
// shows no icon.
QMessageBox::Icon icon_of(int flags)
{
    switch (flags & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

int show_message_box(const std::string& prompt, int flags, const std::string& caption)
{
    QMessageBox box;
    box.setText(q(prompt));
    box.setWindowTitle(q(caption));
    box.setIcon(icon_of(flags));
    box.setStandardButtons(QMessageBox::Ok);
    // With vbMsgBoxSetForeground the box is shown, raised and activated before exec starts its
    // modal loop. Without the flag, exec alone shows it.
    if (flags & vbMsgBoxSetForeground) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.show();
        box.raise();
        box.activateWindow();
    }
    box.exec();
    // Answered, it leaves the activation with no window of the program's.
    FormWidget::activate_next();
    // OK is the only button, so whatever closes the box, the result is vbOK.
    return 1;
}

} // namespace platform::forms
