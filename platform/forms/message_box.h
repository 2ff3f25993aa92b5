#pragma once
// MsgBox's modal message box on Qt: its flags and how it shows.

#include <string>

namespace platform::forms {

inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbMsgBoxSetForeground = 65536;

// Shows the box with its one OK button and waits for the answer; 1 (vbOK).
int show_message_box(const std::string& prompt, int flags, const std::string& caption);

} // namespace platform::forms
