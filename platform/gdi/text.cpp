#include "platform/gdi/text.h"

#include "platform/codepage.h"
#include "platform/gdi/font_face.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// A text inks at most its first this many pixels; it is measured in full.
constexpr int64_t max_ink_width = 32767;

// Remade only when the font object changed since the last call on this context, or its face
// turned out damaged.
FontFace* resolve(DeviceContext& dc)
{
    if (!dc.resolved_font || dc.resolved_for != dc.font || dc.resolved_font->damaged()) {
        dc.resolved_font = font_face_for(dc.font);
        dc.resolved_for = dc.font;
    }
    return dc.resolved_font.get();
}

// Runs `use` with the context's face, and again with the next one as long as the face used
// turned out damaged meanwhile (each file is refused once, so this ends); false when no face
// is left.
template <typename Use>
bool with_sound_face(DeviceContext& dc, Use use)
{
    while (FontFace* face = resolve(dc)) {
        use(*face);
        if (!face->damaged())
            return true;
    }
    return false;
}

// Invalid UTF-8 is read leniently: a bad byte is one U+FFFD.
int64_t advance_of(FontFace& face, std::string_view text)
{
    int64_t width = 0;
    for (size_t i = 0; i < text.size();)
        width += face.glyph(next_utf8_code_point(text, i)).advance;
    return width;
}

// Whether any of the glyph's bounds lies on the surface with the pen at (x, y).
bool shows(const Glyph& g, int64_t x, int64_t y, const Surface& surface)
{
    return x + g.right > 0 && x + g.left < surface.width() && y + g.bottom > 0 && y + g.top < surface.height();
}

// Glyphs a caption places at most: so many are made room for at once.
constexpr size_t caption_glyphs = 64;

// A glyph's ink and where it goes.
struct Placed {
    int x;
    const std::vector<Surface::Run>* runs; // the face's own, which keeps its glyphs
};

// Only glyphs that show are inked: a huge font on a small surface costs what the surface
// shows. Nothing is drawn yet, so that a face found damaged on the way leaves no ink.
std::vector<Placed> place_glyphs(FontFace& face, std::string_view text, int x, int y, const Surface& surface)
{
    std::vector<Placed> placed;
    placed.reserve(std::min(text.size(), caption_glyphs)); // one allocation for a caption
    int64_t pen = 0;
    for (size_t i = 0; i < text.size() && pen < max_ink_width;) {
        const char32_t c = next_utf8_code_point(text, i);
        const Glyph& g = face.glyph(c);
        if (shows(g, int64_t(x) + pen, y, surface))
            placed.push_back({int(int64_t(x) + pen), &face.ink(c).runs});
        pen += g.advance;
    }
    return placed;
}

// Rows of the rule across `width` pixels from x.
void draw_rule(const TextRule& rule, int x, int y, int64_t width, Surface& surface, COLORREF colour)
{
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + std::min(width, max_ink_width), surface.width());
    if (x0 >= x1)
        return;
    for (int row = 0; row < rule.rows; ++row) {
        const int64_t at = int64_t(y) + rule.top + row;
        if (at >= 0 && at < surface.height())
            surface.fill_span(int(at), int(x0), int(x1), colour);
    }
}

} // namespace

// Ink becomes the text colour, every other pixel keeps its colour. Underline and strikeout
// run across the measured width.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int count)
{
    if (!dc || !dc->surface || count < 0 || (!text && count > 0))
        return FALSE;
    if (count == 0)
        return TRUE;
    const std::string_view view(text, size_t(count));
    const bool rules = dc->font.underline || dc->font.strikethrough;
    std::vector<Placed> placed;
    int64_t width = 0;
    TextRule underline, strikeout;
    const bool drawn = with_sound_face(*dc, [&](FontFace& face) {
        placed = place_glyphs(face, view, x, y, *dc->surface);
        width = rules ? advance_of(face, view) : 0;
        underline = face.underline();
        strikeout = face.strikeout();
    });
    if (!drawn)
        return FALSE;
    for (const Placed& p : placed)
        dc->surface->fill_runs(p.x, y, *p.runs, dc->text_colour);
    if (dc->font.underline)
        draw_rule(underline, x, y, width, *dc->surface, dc->text_colour);
    if (dc->font.strikethrough)
        draw_rule(strikeout, x, y, width, *dc->surface, dc->text_colour);
    return TRUE;
}

// cx: the string's advance width; cy: the font's cell height, also for no text at all.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size)
{
    if (!size)
        return FALSE;
    *size = {};
    if (!dc || count < 0 || (!text && count > 0))
        return FALSE;
    const bool measured = with_sound_face(*dc, [&](FontFace& face) {
        size->cy = face.cell().height();
        if (count > 0)
            size->cx = LONG(std::min<int64_t>(advance_of(face, {text, size_t(count)}), std::numeric_limits<LONG>::max()));
    });
    if (!measured)
        *size = {};
    return measured ? TRUE : FALSE;
}

} // namespace platform
