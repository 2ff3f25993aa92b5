#pragma once
// A text box's widget behind one face: the one-line box and the multi-line one, each its own
// adapter, so the text box never asks which it has.

#include "platform/window_definition.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace platform::forms {

class TextEditor {
public:
    virtual ~TextEditor() = default;

    // The widget, owned by its parent (and by the text box that attaches it).
    virtual QWidget* widget() const = 0;
    virtual std::string text() const = 0;
    // Shown from its beginning, the caret before it, until the user moves it.
    virtual void set_text(const std::string& text) = 0;
    // In characters, as the user sees them.
    virtual int32_t selection_start() const = 0;
    virtual int32_t selection_length() const = 0;
    virtual std::string selected_text() const = 0;
    // Past the end goes to the end; the selection collapses to the caret.
    virtual void set_selection_start(int32_t start) = 0;
    // From the selection's start, cut at the end of the text.
    virtual void set_selection_length(int32_t length) = 0;
    // Replaces the selection, or inserts at the caret, which then follows the new text.
    virtual void replace_selection(const std::string& text) = 0;
};

// The editor a text box's definition asks for, in `parent`; `click` and `change` are its
// Click and Change.
std::unique_ptr<TextEditor> make_text_editor(QWidget* parent, const ControlDefinition& definition,
                                             std::function<void()> click, std::function<void()> change);

} // namespace platform::forms
