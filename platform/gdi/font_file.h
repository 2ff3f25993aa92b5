#pragma once
// Which font file draws a face name: the fonts-wine files for the faces the program names,
// else the file fontconfig matches to the name.

#include <optional>
#include <string>

namespace platform {

struct FontFile {
    std::string path;
    int index = 0; // of the face within the file

    friend bool operator==(const FontFile&, const FontFile&) = default;
};

// fonts-wine's folder: $VELMORA_FONT_DIR when that is an absolute path (a copy of the fonts
// kept elsewhere), else /usr/share/wine/fonts.
std::string font_directory();

// The fonts-wine file of MS Sans Serif or Tahoma (Tahoma Bold's own file when bold), when the
// name is one of those (in any letter case), whether or not anything is at that path.
std::optional<FontFile> bundled_font_file(const std::string& name, bool bold);

// fontconfig's best match for the name, weight and slant; nothing when fontconfig knows no
// font at all.
std::optional<FontFile> matched_font_file(const std::string& name, bool bold, bool italic);

} // namespace platform
