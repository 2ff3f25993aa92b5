#pragma once
// A label's caption drawn as the platform draws a label: with the text calls in the label's
// font, in lines broken as DrawText breaks them, each aligned in the label's width, over the
// window's background or the label's own.

#include "platform/gdi/font.h"

#include <QImage>
#include <QWidget>

#include <string>

namespace platform::forms {

enum class LabelAlignment { left, right, centre };

class LabelWidget final : public QWidget {
public:
    // `word_wrap`: lines break before a word that would reach past the width, as well as at
    // line breaks.
    LabelWidget(QWidget* parent, StdFont font, LabelAlignment alignment, bool word_wrap);

    const std::string& caption() const { return m_caption; }
    void set_caption(std::string caption);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The caption's ink on a transparent image of the label's size.
    QImage drawn() const;

    std::string m_caption;
    StdFont m_font;
    LabelAlignment m_alignment;
    bool m_word_wrap;
    QImage m_drawn; // drawn again after a change of caption, size or colours
};

} // namespace platform::forms
