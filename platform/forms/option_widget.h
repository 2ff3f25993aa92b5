#pragma once
// An option button drawn as the platform draws one, whatever its colours: a white disc in a
// sunken ring of the 3D colours at its left, the dot of a chosen one in the window text colour,
// all from the classic colour table. The control's back colour fills only around it.

#include <QRadioButton>

namespace platform::forms {

class OptionWidget final : public QRadioButton {
public:
    OptionWidget(const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    // An arrow key moves the focus to the group's next (Down, Right) or previous (Up, Left)
    // option in the tab order and chooses it, as the platform's dialog keys do.
    void keyPressEvent(QKeyEvent* event) override;
    // The whole box takes the click, not only where the style would put its indicator.
    bool hitButton(const QPoint& pos) const override;
};

} // namespace platform::forms
