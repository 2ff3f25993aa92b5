#pragma once
// Font files opened so that nothing but a regular file is read: a FIFO, a device, a socket or
// a directory at a font's path is never opened (a FIFO's open would wait for a writer for
// good, a device's read may never end), and what was opened is looked at again. A link to a
// regular file is fine: packages install fonts through links.

#include "platform/gdi/font_file.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <string>

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct FT_StreamRec_;

namespace platform {

struct FontStreamDeleter {
    void operator()(FT_StreamRec_* stream) const;
};
// What FreeType reads a face through: the file's own descriptor, closed with the face.
using FontStream = std::unique_ptr<FT_StreamRec_, FontStreamDeleter>;

// A face, or why there is none: nothing at the path at all (`missing`, as when fonts-wine is
// not installed), or a `problem` with what is there.
struct OpenedFont {
    FT_FaceRec_* face = nullptr;
    FontStream stream; // must outlive the face
    bool missing = false;
    std::string problem;
};

OpenedFont open_font(FT_LibraryRec_* library, const FontFile& file);

// The whole of a regular font file, for Qt to load; nothing when there is none or it cannot
// be read whole.
std::optional<QByteArray> read_font_file(const std::string& path);

} // namespace platform
