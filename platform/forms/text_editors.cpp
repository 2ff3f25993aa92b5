// The text box's two editors: a one-line box over OneLineEdit, a multi-line one over
// QPlainTextEdit, both raising Click as the platform's text box does.

#include "platform/forms/text_editors.h"

#include "platform/forms/click_tracker.h"
#include "platform/forms/conversions.h"
#include "platform/forms/edit_keys.h"
#include "platform/forms/one_line_edit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>
#include <climits>
#include <type_traits>
#include <utility>

namespace platform::forms {

namespace {

// A multi-line box's document splits lines at every carriage return, so each CR stands in
// it as an invisible unassigned character, one for one: the text reads back exactly as
// written (13, 13, 10 included), and positions in the document are positions in the text.
constexpr char16_t document_cr = u'\u2065';

QString to_document(const std::string& text)
{
    return q(text).replace(QChar(u'\r'), QChar(document_cr));
}

QString plain_text(QString document)
{
    return document.replace(QChar(document_cr), QChar(u'\r')).replace(QChar::ParagraphSeparator, QChar(u'\n'));
}

std::string from_document(const QString& document)
{
    return utf8(plain_text(document));
}

// Text boxes raise Click once the box has handled the release itself, so the selection a
// Click handler makes is the one that stays: Qt would otherwise turn a press inside the
// selection into a caret on release, or keep the word a double-click chose. Each click of a
// double-click counts, so a box whose Click selects all stays all selected however fast the
// user clicks.
template <typename Edit>
class ClickingEdit : public Edit {
public:
    ClickingEdit(QWidget* parent, std::function<void()> click) : Edit(parent), m_click(std::move(click)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_clicks.pressed(*event, false);
        Edit::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        m_clicks.pressed(*event, true);
        Edit::mouseDoubleClickEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        Edit::mouseReleaseEvent(event);
        if (m_clicks.released(*event, click_area()))
            m_click();
    }

private:
    // A scrolling box gets its mouse events in its viewport's coordinates.
    QRect click_area() const
    {
        if constexpr (std::is_base_of_v<QAbstractScrollArea, Edit>)
            return this->viewport()->rect();
        else
            return this->rect();
    }

    std::function<void()> m_click;
    ClickTracker m_clicks {true};
};

using LineEdit = ClickingEdit<OneLineEdit>;

// The clipboard sees the text itself, its carriage returns included, both ways. Tab moves
// on to the next control, and the menu keys work, as in a one-line box.
class MultiLineEdit final : public ClickingEdit<QPlainTextEdit> {
public:
    MultiLineEdit(QWidget* parent, std::function<void()> click) : ClickingEdit(parent, std::move(click))
    {
        setTabChangesFocus(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!edit_control_key(*this, *event))
            ClickingEdit::keyPressEvent(event);
    }
    QMimeData* createMimeDataFromSelection() const override
    {
        auto* data = new QMimeData;
        data->setText(plain_text(textCursor().selectedText()));
        return data;
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source || !source->hasText())
            return;
        QTextCursor cursor = textCursor();
        cursor.insertText(source->text().replace(QChar(u'\r'), QChar(document_cr)));
        setTextCursor(cursor);
        ensureCursorVisible();
    }
};

class OneLineEditor final : public TextEditor {
public:
    OneLineEditor(QWidget* parent, const ControlDefinition& d, std::function<void()> click,
                  std::function<void()> change)
        : m_edit(new LineEdit(parent, std::move(click)))
    {
        // No maximum set holds as much as memory allows; Qt's default would cut at 32,767.
        const int64_t max_length = d.integer("MaxLength");
        m_edit->setMaxLength(max_length > 0 ? int(std::min<int64_t>(max_length, INT_MAX)) : INT_MAX);
        m_edit->setText(q(d.text("Text")));
        m_edit->setCursorPosition(0);
        m_edit->setReadOnly(d.boolean("Locked"));
        m_edit->setFrame(d.integer("BorderStyle", 1) != 0);
        if (d.integer("Alignment") == 1)
            m_edit->setAlignment(Qt::AlignRight);
        else if (d.integer("Alignment") == 2)
            m_edit->setAlignment(Qt::AlignHCenter);
        QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, std::move(change));
    }

    QWidget* widget() const override { return m_edit; }
    std::string text() const override { return utf8(m_edit->text()); }
    void set_text(const std::string& text) override
    {
        m_edit->setText(q(text));
        m_edit->setCursorPosition(0);
    }
    int32_t selection_start() const override
    {
        return m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
    }
    int32_t selection_length() const override { return int32_t(m_edit->selectedText().size()); }
    std::string selected_text() const override { return utf8(m_edit->selectedText()); }
    void set_selection_start(int32_t start) override
    {
        m_edit->deselect();
        m_edit->setCursorPosition(std::clamp(start, 0, int32_t(m_edit->text().size())));
    }
    void set_selection_length(int32_t length) override
    {
        const int32_t start = selection_start();
        const int32_t end = std::clamp(start + std::max(length, 0), start, int32_t(m_edit->text().size()));
        m_edit->setSelection(start, end - start);
    }
    void replace_selection(const std::string& text) override { m_edit->insert(q(text)); }

private:
    LineEdit* m_edit;
};

class MultiLineEditor final : public TextEditor {
public:
    MultiLineEditor(QWidget* parent, const ControlDefinition& d, std::function<void()> click,
                    std::function<void()> change)
        : m_edit(new MultiLineEdit(parent, std::move(click)))
    {
        const int64_t scroll_bars = d.integer("ScrollBars");
        m_edit->setPlainText(to_document(d.text("Text")));
        m_edit->setVerticalScrollBarPolicy(scroll_bars & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_edit->setHorizontalScrollBarPolicy(scroll_bars & 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_edit->setLineWrapMode(scroll_bars & 1 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        m_edit->setReadOnly(d.boolean("Locked"));
        if (d.integer("BorderStyle", 1) == 0)
            m_edit->setFrameShape(QFrame::NoFrame);
        QObject::connect(m_edit, &QPlainTextEdit::textChanged, m_edit, std::move(change));
    }

    QWidget* widget() const override { return m_edit; }
    std::string text() const override { return from_document(m_edit->toPlainText()); }
    void set_text(const std::string& text) override { m_edit->setPlainText(to_document(text)); }
    int32_t selection_start() const override { return m_edit->textCursor().selectionStart(); }
    int32_t selection_length() const override
    {
        const QTextCursor cursor = m_edit->textCursor();
        return cursor.selectionEnd() - cursor.selectionStart();
    }
    std::string selected_text() const override { return from_document(m_edit->textCursor().selectedText()); }
    void set_selection_start(int32_t start) override
    {
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(std::clamp(start, 0, end()));
        m_edit->setTextCursor(cursor);
    }
    void set_selection_length(int32_t length) override
    {
        const int32_t start = selection_start();
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(std::clamp(start + std::max(length, 0), start, end()), QTextCursor::KeepAnchor);
        m_edit->setTextCursor(cursor);
    }
    void replace_selection(const std::string& text) override
    {
        QTextCursor cursor = m_edit->textCursor();
        cursor.insertText(to_document(text));
        m_edit->setTextCursor(cursor);
    }

private:
    // The position after the last character.
    int32_t end() const { return m_edit->document()->characterCount() - 1; }

    MultiLineEdit* m_edit;
};

} // namespace

std::unique_ptr<TextEditor> make_text_editor(QWidget* parent, const ControlDefinition& definition,
                                             std::function<void()> click, std::function<void()> change)
{
    if (definition.boolean("MultiLine"))
        return std::make_unique<MultiLineEditor>(parent, definition, std::move(click), std::move(change));
    return std::make_unique<OneLineEditor>(parent, definition, std::move(click), std::move(change));
}

} // namespace platform::forms
