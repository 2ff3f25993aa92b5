#include "platform/gdi/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

class FontLibrary {
public:
    FontLibrary()
    {
        if (FT_Init_FreeType(&handle) != 0)
            handle = nullptr;
    }
    ~FontLibrary()
    {
        if (handle)
            FT_Done_FreeType(handle);
    }
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    FT_Library handle = nullptr;
};

namespace {

using Run = Surface::Run;

// One library for all the faces open at a time; it goes with the last of them.
std::shared_ptr<FontLibrary> shared_library()
{
    static std::weak_ptr<FontLibrary> shared;
    std::shared_ptr<FontLibrary> library = shared.lock();
    if (!library) {
        library = std::make_shared<FontLibrary>();
        if (!library->handle)
            return nullptr;
        shared = library;
    }
    return library;
}

// units * pixels / units_per_em to the nearest pixel, halves away from zero.
int scaled(int64_t units, int64_t pixels, int64_t units_per_em)
{
    if (units_per_em <= 0)
        return 0;
    const int64_t product = units * pixels;
    const int64_t magnitude = ((product < 0 ? -product : product) + units_per_em / 2) / units_per_em;
    return int(product < 0 ? -magnitude : magnitude);
}

// 26.6 fixed point to whole pixels.
int floor_pixels(FT_Pos v)
{
    return int(v >> 6);
}

int ceil_pixels(FT_Pos v)
{
    return int((v + 63) >> 6);
}

bool set(const FT_Bitmap& bitmap, unsigned x, unsigned y)
{
    const int pitch = bitmap.pitch;
    const unsigned row_index = pitch >= 0 ? y : bitmap.rows - 1 - y;
    const unsigned char* row = bitmap.buffer + size_t(row_index) * size_t(pitch >= 0 ? pitch : -pitch);
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case FT_PIXEL_MODE_GRAY:
        return row[x] >= 128;
    case FT_PIXEL_MODE_BGRA:
        return row[4 * x + 3] >= 128;
    default:
        return false;
    }
}

// The bitmap's set pixels as runs, its top-left pixel at (left, top).
void add_runs(const FT_Bitmap& bitmap, int left, int top, std::vector<Run>& runs)
{
    if (!bitmap.buffer)
        return;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        for (unsigned x = 0; x < bitmap.width;) {
            if (!set(bitmap, x, y)) {
                ++x;
                continue;
            }
            const unsigned start = x;
            while (x < bitmap.width && set(bitmap, x, y))
                ++x;
            runs.push_back({top + int(y), left + int(start), left + int(x)});
        }
    }
}

// Only the runs' parts within columns x0 <= x < x1 and rows y0 <= y < y1.
void clip(std::vector<Run>& runs, int x0, int x1, int y0, int y1)
{
    std::vector<Run> kept;
    kept.reserve(runs.size());
    for (const Run& run : runs) {
        const Run part {run.dy, std::max(run.dx0, x0), std::min(run.dx1, x1)};
        if (part.dy >= y0 && part.dy < y1 && part.dx0 < part.dx1)
            kept.push_back(part);
    }
    runs = std::move(kept);
}

// The ink and itself one pixel to the right: each run a pixel longer, joined to the next
// run of its row when they then touch.
void embolden(std::vector<Run>& runs)
{
    std::vector<Run> bold;
    bold.reserve(runs.size());
    for (Run run : runs) {
        ++run.dx1;
        if (!bold.empty() && bold.back().dy == run.dy && bold.back().dx1 >= run.dx0)
            bold.back().dx1 = std::max(bold.back().dx1, run.dx1);
        else
            bold.push_back(run);
    }
    runs = std::move(bold);
}

std::string lower(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool has_ink(const FT_GlyphSlot slot)
{
    switch (slot->format) {
    case FT_GLYPH_FORMAT_BITMAP:
        return slot->bitmap.rows > 0 && slot->bitmap.width > 0;
    case FT_GLYPH_FORMAT_OUTLINE:
        return slot->outline.n_contours > 0;
    default:
        return true;
    }
}

// The file refused from now on; the first time, one line on stderr names it and says why.
void refuse(FontFileState& file, const std::string& why)
{
    if (file.refused)
        return;
    file.refused = true;
    std::fprintf(stderr, "velmora: not using the font file %s: %s\n", file.path.c_str(), why.c_str());
}

} // namespace

FontFace::FontFace(std::shared_ptr<FontLibrary> library, OpenedFont opened, std::shared_ptr<FontFileState> file)
    : m_library(std::move(library)), m_face(opened.face), m_stream(std::move(opened.stream)), m_file(std::move(file))
{
}

FontFace::~FontFace()
{
    FT_Done_Face(m_face);
}

std::shared_ptr<FontFace> FontFace::open(const std::shared_ptr<FontLibrary>& library, const FontFile& file,
                                         const std::shared_ptr<FontFileState>& state, const StdFont& font)
{
    if (state->refused)
        return nullptr;
    OpenedFont opened = open_font(library->handle, file);
    if (!opened.face) {
        if (!opened.missing)
            refuse(*state, opened.problem);
        return nullptr;
    }
    std::shared_ptr<FontFace> face(new FontFace(library, std::move(opened), state));
    if (!face->size_for(font))
        return nullptr;
    if (!face->inks_letters()) {
        refuse(*state, "FreeType finds no ink in its letters");
        return nullptr;
    }
    return face;
}

// A file cut short loses whole tables, and then its glyphs may load without ink: a face that
// maps "A", "a" or "0" draws at least one of them. (A sound face may have a blank letter: MS
// Sans Serif's "ș" in two strikes.)
bool FontFace::inks_letters()
{
    bool mapped = false;
    for (const char32_t c : std::u32string_view(U"Aa0")) {
        const FT_UInt index = FT_Get_Char_Index(m_face, c);
        if (index == 0)
            continue;
        mapped = true;
        if (FT_Load_Glyph(m_face, index, m_load_flags) == 0 && has_ink(m_face->glyph))
            return true;
    }
    return !mapped;
}

void FontFace::found_damaged(char32_t c, const char* what)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    refuse(*m_file, std::string("FreeType ") + what + " its glyph of " + code);
}

// GDI draws a raster face at the largest strike whose ascent does not exceed the height
// asked for, else at its smallest. (Past twice the largest it scales a strike up; no window
// here asks for that.)
void FontFace::choose_strike(int pixels)
{
    int chosen = -1, chosen_ascent = 0, smallest = -1, smallest_ascent = 0;
    for (int i = 0; i < m_face->num_fixed_sizes; ++i) {
        if (FT_Select_Size(m_face, i) != 0)
            continue;
        const int ascent = ceil_pixels(m_face->size->metrics.ascender);
        if (ascent <= pixels && (chosen < 0 || ascent > chosen_ascent)) {
            chosen = i;
            chosen_ascent = ascent;
        }
        if (smallest < 0 || ascent < smallest_ascent) {
            smallest = i;
            smallest_ascent = ascent;
        }
    }
    if (chosen < 0)
        chosen = smallest;
    if (chosen >= 0 && FT_Select_Size(m_face, chosen) == 0)
        m_pixel_size = m_face->available_sizes[chosen].height;
}

bool FontFace::size_for(const StdFont& font)
{
    FT_Select_Charmap(m_face, FT_ENCODING_UNICODE); // else the face's own
    const int pixels = font_pixel_size(font.size);
    m_raster = !FT_IS_SCALABLE(m_face);
    if (m_raster)
        choose_strike(pixels);
    else if (FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixels)) == 0)
        m_pixel_size = pixels;
    if (m_pixel_size <= 0)
        return false;

    // Embedded strikes are what GDI draws at their sizes, outlines elsewhere.
    m_load_flags = FT_LOAD_TARGET_MONO;
    m_bold = font.bold();
    m_embolden = m_bold && !(m_face->style_flags & FT_STYLE_FLAG_BOLD);
    // GDI slants a face with no italic of its own by a quarter of the height, from its outlines.
    if (font.italic && !m_raster && !(m_face->style_flags & FT_STYLE_FLAG_ITALIC)) {
        FT_Matrix shear {0x10000, 0x4000, 0, 0x10000};
        FT_Set_Transform(m_face, &shear, nullptr);
        m_load_flags |= FT_LOAD_NO_BITMAP;
    }

    // A raster face's cell is its strike's; an outline face's, its Windows ascent and descent.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    if (!m_raster && os2 && os2->usWinAscent + os2->usWinDescent > 0)
        m_cell = {scaled(os2->usWinAscent, m_pixel_size, m_face->units_per_EM),
                  scaled(os2->usWinDescent, m_pixel_size, m_face->units_per_EM)};
    else
        m_cell = {ceil_pixels(m_face->size->metrics.ascender), ceil_pixels(-m_face->size->metrics.descender)};
    set_rules();
    return true;
}

// A raster face is underlined by the row under the baseline and struck out half its ascent
// above it. An outline face's lines are centred on its own positions: the underline's from
// the post table (FreeType's underline_position has half the thickness taken off already).
void FontFace::set_rules()
{
    const int ascent = m_cell.ascent;
    if (m_raster) {
        m_underline = {ascent, 1};
        m_strikeout = {ascent - ascent / 2, 1};
        return;
    }
    const int units = m_face->units_per_EM;
    auto rule = [&](int position, int thickness) {
        const int rows = std::max(1, scaled(thickness, m_pixel_size, units));
        return TextRule {ascent - scaled(position, m_pixel_size, units) - rows / 2, rows};
    };
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_POST));
    m_underline = post ? rule(post->underlinePosition, post->underlineThickness)
                       : rule(m_face->underline_position + m_face->underline_thickness / 2, m_face->underline_thickness);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    m_strikeout = os2 ? rule(os2->yStrikeoutPosition, os2->yStrikeoutSize) : TextRule {ascent - ascent / 2, m_underline.rows};
}

// A glyph FreeType cannot load draws nothing and takes no room; when the face maps the
// character to it, the file is damaged.
Glyph FontFace::make(char32_t c, bool inked)
{
    Glyph g;
    g.inked = inked;
    const FT_UInt index = FT_Get_Char_Index(m_face, c);
    if (FT_Load_Glyph(m_face, index, m_load_flags) != 0) {
        if (index != 0)
            found_damaged(c, "cannot load");
        return g;
    }
    const FT_GlyphSlot slot = m_face->glyph;
    g.advance = int((slot->advance.x + 32) >> 6) + int(m_embolden);
    if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
        g.left = slot->bitmap_left;
        g.top = m_cell.ascent - slot->bitmap_top;
        g.right = g.left + int(slot->bitmap.width);
        g.bottom = g.top + int(slot->bitmap.rows);
    } else if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The monochrome renderer may set a pixel next to the outline's box, never further.
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        g.left = floor_pixels(box.xMin) - 1;
        g.right = ceil_pixels(box.xMax) + 1;
        g.top = m_cell.ascent - ceil_pixels(box.yMax) - 1;
        g.bottom = m_cell.ascent - floor_pixels(box.yMin) + 1;
    }
    g.right += int(m_embolden);
    // GDI draws no ink outside the text cell's rows, nor outside a raster glyph's own cell.
    const int x0 = m_raster ? 0 : INT_MIN, x1 = m_raster ? g.advance : INT_MAX;
    g.left = std::max(g.left, x0);
    g.right = std::min(g.right, x1);
    g.top = std::max(g.top, 0);
    g.bottom = std::min(g.bottom, m_cell.height());
    if (!inked)
        return g;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
        if (index != 0)
            found_damaged(c, "cannot render");
        return g;
    }
    add_runs(slot->bitmap, slot->bitmap_left, m_cell.ascent - slot->bitmap_top, g.runs);
    if (m_embolden)
        embolden(g.runs);
    clip(g.runs, x0, x1, 0, m_cell.height());
    return g;
}

Glyph& FontFace::entry(char32_t c)
{
    Glyph** near = nullptr;
    if (c < near_characters) {
        if (m_near.empty())
            m_near.assign(near_characters, nullptr);
        near = &m_near[c];
        if (*near)
            return **near;
    }
    auto [it, added] = m_glyphs.try_emplace(c);
    if (added)
        it->second = make(c, false);
    if (near)
        *near = &it->second; // a map's elements stay where they are
    return it->second;
}

const Glyph& FontFace::glyph(char32_t c)
{
    return entry(c);
}

const Glyph& FontFace::ink(char32_t c)
{
    Glyph& g = entry(c);
    if (!g.inked)
        g = make(c, true);
    return g;
}

Glyph FontFace::drawn(char32_t c)
{
    return make(c, true);
}

std::vector<std::pair<char32_t, uint32_t>> FontFace::characters() const
{
    std::vector<std::pair<char32_t, uint32_t>> out;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(m_face, &index); index != 0; c = FT_Get_Next_Char(m_face, c, &index))
        out.emplace_back(char32_t(c), uint32_t(index));
    return out;
}

uint32_t FontFace::glyph_count() const
{
    return uint32_t(std::max<FT_Long>(m_face->num_glyphs, 0));
}

std::vector<uint32_t> FontFace::coverage() const
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    if (!os2)
        return std::vector<uint32_t>(6, 0);
    return {uint32_t(os2->ulUnicodeRange1), uint32_t(os2->ulUnicodeRange2), uint32_t(os2->ulUnicodeRange3),
            uint32_t(os2->ulUnicodeRange4), uint32_t(os2->ulCodePageRange1), uint32_t(os2->ulCodePageRange2)};
}

namespace {

struct FaceKey {
    std::string directory; // faces follow fonts-wine's folder
    std::string name;
    int pixels;
    bool bold, italic;
    bool operator==(const FaceKey&) const = default;
};

// What the run has learnt of fonts: the faces of the fonts used last, the latest at the back
// (a font that opens no file is kept too, so that it is not looked for again at every call),
// and each font file a face was looked for in, with whether it was refused.
struct FaceCache {
    static constexpr size_t kept = 16;
    std::vector<std::pair<FaceKey, std::shared_ptr<FontFace>>> recent;
    std::vector<std::shared_ptr<FontFileState>> files;

    std::shared_ptr<FontFileState> file(const std::string& path)
    {
        for (const auto& known : files)
            if (known->path == path)
                return known;
        return files.emplace_back(std::make_shared<FontFileState>(FontFileState {path}));
    }
};

} // namespace

std::shared_ptr<FontFace> font_face_for(const StdFont& font)
{
    static FaceCache cache;
    auto& recent = cache.recent;
    const FaceKey key {font_directory(), lower(font.name), font_pixel_size(font.size), font.bold(), font.italic};
    auto found = std::find_if(recent.begin(), recent.end(), [&](const auto& entry) { return entry.first == key; });
    if (found != recent.end() && !(found->second && found->second->damaged())) {
        std::rotate(found, found + 1, recent.end());
        return recent.back().second;
    }
    // A face found damaged is looked for again: its file is refused now.
    if (found != recent.end())
        recent.erase(found);
    // The fonts-wine file, else (missing or refused) fontconfig's match.
    std::shared_ptr<FontFace> face;
    if (const auto library = shared_library()) {
        if (const auto file = bundled_font_file(font.name, font.bold()))
            face = FontFace::open(library, *file, cache.file(file->path), font);
        if (!face)
            if (const auto file = matched_font_file(font.name, font.bold(), font.italic))
                face = FontFace::open(library, *file, cache.file(file->path), font);
    }
    if (recent.size() >= FaceCache::kept)
        recent.erase(recent.begin());
    recent.emplace_back(key, face);
    return face;
}

} // namespace platform
