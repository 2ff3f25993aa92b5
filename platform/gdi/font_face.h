#pragma once
// A font object opened with FreeType at the size GDI draws it: the file and the strike or
// pixel size, the text cell, the rows of underline and strikeout, and each character's
// advance and monochrome ink, made the first time a text needs them. No code here reads a
// font file's tables: FreeType does. Faces are used on the window's thread only.

#include "platform/gdi/font.h"
#include "platform/gdi/font_file.h"
#include "platform/gdi/font_open.h"
#include "platform/gdi/surface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct FT_FaceRec_;

namespace platform {

// The text cell above and below the baseline, in pixels (GDI's tmAscent, tmDescent).
struct CellMetrics {
    int ascent = 0;
    int descent = 0;

    int height() const { return ascent + descent; }
};

// A line across a text: its first row down from the cell's top, and its rows.
struct TextRule {
    int top = 0;
    int rows = 1;
};

// One character as drawn. The pen then moves by `advance`. Its ink lies within columns
// left <= x < right and rows top <= y < bottom of the pen at the cell's top; `runs` are that
// ink, relative to the same point, once `inked`.
struct Glyph {
    int advance = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool inked = false;
    std::vector<Surface::Run> runs;
};

class FontLibrary;

// A font file as the run knows it: refused for good once found unusable, and then named once
// on stderr; every face of it is damaged from then on.
struct FontFileState {
    std::string path;
    bool refused = false;
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const CellMetrics& cell() const { return m_cell; }
    // The pixel size drawn: the strike's height for a raster face, else the size asked for.
    int pixel_size() const { return m_pixel_size; }
    // Drawn bold, by a bold face of its own or emboldened.
    bool bold() const { return m_bold; }
    const TextRule& underline() const { return m_underline; }
    const TextRule& strikeout() const { return m_strikeout; }

    // Advance and bounds: cheap, for measuring and for clipping before any ink is made.
    const Glyph& glyph(char32_t c);
    // The same with its runs.
    const Glyph& ink(char32_t c);
    // The glyph with its runs, made afresh and not kept: for a whole face written once.
    Glyph drawn(char32_t c);

    // Every character the face maps, with its glyph index, by character.
    std::vector<std::pair<char32_t, uint32_t>> characters() const;
    uint32_t glyph_count() const;
    // The faces' OS/2 coverage bits, for a font made of its glyphs: Unicode ranges 1-4, then
    // code page ranges 1-2 (zero when the face has none).
    std::vector<uint32_t> coverage() const;

    const std::string& path() const { return m_file->path; }
    // Its file turned out damaged: FreeType could not load or render a glyph of a character
    // this face, or another face of the file, maps. Whatever was asked of the face since it was
    // last sound must be asked again of the face that font_face_for now gives.
    bool damaged() const { return m_file->refused; }

private:
    friend std::shared_ptr<FontFace> font_face_for(const StdFont& font);
    FontFace(std::shared_ptr<FontLibrary> library, OpenedFont opened, std::shared_ptr<FontFileState> file);
    // The file's face at the font's size, once its letters draw; nothing when the file is
    // refused, missing or damaged (and then refused).
    static std::shared_ptr<FontFace> open(const std::shared_ptr<FontLibrary>& library, const FontFile& file,
                                          const std::shared_ptr<FontFileState>& state, const StdFont& font);
    bool size_for(const StdFont& font);
    void choose_strike(int pixels);
    void set_rules();
    Glyph make(char32_t c, bool inked);
    Glyph& entry(char32_t c);
    bool inks_letters();
    void found_damaged(char32_t c, const char* what);

    std::shared_ptr<FontLibrary> m_library;
    FT_FaceRec_* m_face;
    FontStream m_stream; // read by m_face
    std::shared_ptr<FontFileState> m_file;
    int32_t m_load_flags = 0;
    int m_pixel_size = 0;
    bool m_raster = false;
    bool m_bold = false;
    bool m_embolden = false; // GDI's bold of a face with none: every glyph again one pixel right
    CellMetrics m_cell;
    TextRule m_underline, m_strikeout;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    // The glyphs of the characters below this are found by index too: the program's texts
    // are Latin and Cyrillic, drawn several times a paint.
    static constexpr char32_t near_characters = 0x500;
    std::vector<Glyph*> m_near;
};

// The face GDI draws the font in: the fonts-wine file's, else (none there, or it cannot be
// used) fontconfig's match; nullptr when no font file opens. Faces of the fonts used last are
// kept, so contexts that select the same font share one face and its glyphs.
std::shared_ptr<FontFace> font_face_for(const StdFont& font);

} // namespace platform
