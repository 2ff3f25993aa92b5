#pragma once
// A one-line box: what is pasted or dropped into it counts up to its first line break, as
// copying a line from a terminal brings its newline along and the box can show no second line;
// its menu keys are the platform's edit control's.

#include <QClipboard>
#include <QLineEdit>

namespace platform::forms {

class OneLineEdit : public QLineEdit {
public:
    explicit OneLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void paste_from(QClipboard::Mode mode);
};

} // namespace platform::forms
