#pragma once
// A TrueType font Qt can draw a widget's text with, made of what the text calls draw: every
// glyph of a face at its size (a raster face's strike, in GDI's bold when bold) as an outline
// of pixel squares. Qt reaches only the first strike of a bitmap-only font and adds no bold to
// it; this outline, drawn unantialiased at the font's own pixel size, is the bitmap.

#include <QByteArray>
#include <QString>

namespace platform {

class FontFace;

// The face's glyphs as a font file named `family`, bold when the face draws bold, whose
// underline is the face's. Empty when the face is too large to write.
QByteArray strike_font(FontFace& face, const QString& family);

} // namespace platform
