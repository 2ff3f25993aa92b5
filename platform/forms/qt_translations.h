#pragma once
// The texts Qt draws for us (a text box's menu, a message box's button) in the program's
// language, whatever the desktop's.

namespace platform::forms {

// Once per application; without Qt's translations the texts stay in English.
void use_russian_texts();

} // namespace platform::forms
