#pragma once
// The bridge from a font object to Qt's font engine: which Qt font draws it in a widget.

#include "platform/gdi/font.h"

#include <QFont>

namespace platform {

// Monochrome, unkerned, fully hinted: the classic look. The bundled fonts are
// registered on first use; a family that is not there falls back to fontconfig's match.
// MS Sans Serif is the bitmap strike GDI would pick for the size, in GDI's bold when bold:
// widgets given this font draw it as the text calls do.
QFont qt_font_for(const StdFont& font);

// Starts on a thread of its own what the first font needs and takes milliseconds: the
// desktop's font configuration, and MS Sans Serif's file and strike records. The first font
// waits for it; without this, the first font does it all itself.
void prepare_fonts();

} // namespace platform
