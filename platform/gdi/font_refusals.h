#pragma once
// The font files found unusable in this run: each is named once on stderr, and none is read
// again, so that text falls back to another face at once.

#include <string>

namespace platform {

bool font_file_refused(const std::string& path);

// Refuses the file from now on; the first time, one line on stderr names it and says why.
void refuse_font_file(const std::string& path, const std::string& why);

} // namespace platform
