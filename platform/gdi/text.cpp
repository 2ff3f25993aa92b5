#include "platform/gdi/text.h"

#include "platform/codepage.h"
#include "platform/gdi/font_face.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace platform {

namespace {

// A text inks at most its first this many pixels; it is measured in full.
constexpr int64_t max_ink_width = 32767;

// Remade only when the font object changed since the last call on this context.
FontFace* resolve(DeviceContext& dc)
{
    if (!dc.resolved_font || dc.resolved_for != dc.font) {
        dc.resolved_font = font_face_for(dc.font);
        dc.resolved_for = dc.font;
    }
    return dc.resolved_font.get();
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

// Only glyphs that show are inked: a huge font on a small surface costs what the surface shows.
void draw_glyphs(FontFace& face, std::string_view text, int x, int y, Surface& surface, COLORREF colour)
{
    int64_t pen = 0;
    for (size_t i = 0; i < text.size() && pen < max_ink_width;) {
        const char32_t c = next_utf8_code_point(text, i);
        const Glyph& g = face.glyph(c);
        if (shows(g, int64_t(x) + pen, y, surface))
            surface.fill_runs(int(int64_t(x) + pen), y, face.ink(c).runs, colour);
        pen += g.advance;
    }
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
    FontFace* face = resolve(*dc);
    if (!face)
        return FALSE;
    const std::string_view view(text, size_t(count));
    draw_glyphs(*face, view, x, y, *dc->surface, dc->text_colour);
    if (dc->font.underline || dc->font.strikethrough) {
        const int64_t width = advance_of(*face, view);
        if (dc->font.underline)
            draw_rule(face->underline(), x, y, width, *dc->surface, dc->text_colour);
        if (dc->font.strikethrough)
            draw_rule(face->strikeout(), x, y, width, *dc->surface, dc->text_colour);
    }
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
    FontFace* face = resolve(*dc);
    if (!face)
        return FALSE;
    size->cy = face->cell().height();
    if (count > 0)
        size->cx = LONG(std::min<int64_t>(advance_of(*face, {text, size_t(count)}), std::numeric_limits<LONG>::max()));
    return TRUE;
}

} // namespace platform
