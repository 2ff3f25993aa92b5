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

// The fonts-wine file of MS Sans Serif or Tahoma (Tahoma Bold's own file when bold), when
// the name is one of those (in any letter case) and the file is there.
std::optional<FontFile> bundled_font_file(const std::string& name, bool bold);

// The bundled file, else fontconfig's best match for the name, weight and slant; nothing
// when fontconfig knows no font at all.
std::optional<FontFile> font_file_for(const std::string& name, bool bold, bool italic);

} // namespace platform
