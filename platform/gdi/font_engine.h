#pragma once
// The bridge from a font object to Qt's font engine: which Qt font draws it in a widget.

#include "platform/gdi/font.h"

#include <QFont>

namespace platform {

// Monochrome, unkerned, fully hinted: the classic look. A fonts-wine file is registered with
// Qt when a font first asks for it; a family that is not there falls back to fontconfig's
// match. MS Sans Serif is the bitmap strike GDI would pick for the size, in GDI's bold when
// bold: widgets given this font draw it as the text calls do.
QFont qt_font_for(const StdFont& font);

// The font as the text calls draw it, whatever its face: GDI's glyphs at the font's size,
// written as a font of their own. A widget scaled by the desktop shows those pixels scaled,
// never a glyph Qt would pick for the scaled size (a fonts-wine face's strike at 16 pixels,
// say, which is not bold in its bold file). Falls back to qt_font_for's face.
QFont qt_drawn_font_for(const StdFont& font);

} // namespace platform
