#include "platform/gdi/strike_font.h"

#include "platform/gdi/font_face.h"
#include "platform/gdi/truetype_file.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using truetype::Writer;

namespace {

// Font units to a pixel: at the font's size every outline point lies on a pixel corner.
constexpr int unit = 64;

using Run = Surface::Run;
using Bytes = truetype::BasicWriter<std::string>;

// A rectangle of ink: columns x0 <= x < x1, rows y0 <= y < y1 down from the cell's top.
struct Box {
    int x0, x1, y0, y1;
};

struct Bounds {
    int x_min = INT_MAX, y_min = INT_MAX, x_max = INT_MIN, y_max = INT_MIN;

    bool empty() const { return x_min > x_max; }
    void add(int x, int y)
    {
        x_min = std::min(x_min, x);
        y_min = std::min(y_min, y);
        x_max = std::max(x_max, x);
        y_max = std::max(y_max, y);
    }
};

// One coordinate of a simple glyph, as a delta from the last: `short_flag` for one byte,
// `same_flag` for a zero delta (no byte) or, with `short_flag`, a positive one.
void encode_delta(int delta, int short_flag, int same_flag, int& flag, Bytes& out)
{
    if (delta == 0) {
        flag |= same_flag;
    } else if (delta >= -255 && delta <= 255) {
        flag |= short_flag | (delta > 0 ? same_flag : 0);
        out.u8(delta > 0 ? delta : -delta);
    } else {
        out.u16(delta);
    }
}

// The outlines of a face's glyphs, one after another into `glyf`, with the buffers of one
// glyph kept for the next: a face has a few hundred glyphs of a few rectangles each.
class OutlineWriter {
public:
    explicit OutlineWriter(int ascent) : m_ascent(ascent) {}

    Bytes glyf;

    // Appends the ink (runs in rows from the cell's top) as clockwise rectangles, y up from
    // the baseline, nothing for no ink; answers their bounds and number of contours.
    std::pair<Bounds, int> add(const std::vector<Run>& runs)
    {
        find_boxes(runs);
        Bounds bounds;
        if (m_done.empty())
            return {bounds, 0};
        m_points.clear();
        for (const Box& b : m_done) {
            const int left = b.x0 * unit, right = b.x1 * unit;
            const int top = (m_ascent - b.y0) * unit, bottom = (m_ascent - b.y1) * unit;
            m_points.insert(m_points.end(), {{left, bottom}, {left, top}, {right, top}, {right, bottom}});
            bounds.add(left, bottom);
            bounds.add(right, top);
        }
        m_flags.bytes.clear();
        m_xs.bytes.clear();
        m_ys.bytes.clear();
        int last_x = 0, last_y = 0;
        for (const auto& point : m_points) {
            int flag = 0x01; // on the curve
            encode_delta(point.first - last_x, 0x02, 0x10, flag, m_xs);
            encode_delta(point.second - last_y, 0x04, 0x20, flag, m_ys);
            m_flags.u8(flag);
            last_x = point.first;
            last_y = point.second;
        }
        const int contours = int(m_done.size());
        glyf.u16(contours);
        glyf.u16(bounds.x_min);
        glyf.u16(bounds.y_min);
        glyf.u16(bounds.x_max);
        glyf.u16(bounds.y_max);
        for (int i = 0; i < contours; ++i)
            glyf.u16(4 * i + 3);
        glyf.u16(0); // no instructions
        glyf.bytes += m_flags.bytes;
        glyf.bytes += m_xs.bytes;
        glyf.bytes += m_ys.bytes;
        glyf.pad_to(4);
        return {bounds, contours};
    }

private:
    // The runs (row by row, left to right) as rectangles into m_done: a run with the columns
    // of one in the row just above grows that rectangle downwards.
    void find_boxes(const std::vector<Run>& runs)
    {
        m_done.clear();
        m_open.clear();
        for (size_t i = 0; i < runs.size();) {
            const int row = runs[i].dy;
            m_next.clear();
            for (; i < runs.size() && runs[i].dy == row; ++i) {
                const Run& r = runs[i];
                auto above = std::find_if(m_open.begin(), m_open.end(),
                                          [&](const Box& b) { return b.x0 == r.dx0 && b.x1 == r.dx1 && b.y1 == row; });
                if (above != m_open.end()) {
                    m_next.push_back({r.dx0, r.dx1, above->y0, row + 1});
                    m_open.erase(above);
                } else {
                    m_next.push_back({r.dx0, r.dx1, row, row + 1});
                }
            }
            m_done.insert(m_done.end(), m_open.begin(), m_open.end());
            std::swap(m_open, m_next);
        }
        m_done.insert(m_done.end(), m_open.begin(), m_open.end());
    }

    int m_ascent;
    std::vector<Box> m_done, m_open, m_next;
    std::vector<std::pair<int, int>> m_points;
    Bytes m_flags, m_xs, m_ys;
};

QByteArray bytes_of(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

struct GlyphTables {
    QByteArray glyf, loca, hmtx;
    Bounds font_bounds;
    int max_points = 0, max_contours = 0, max_advance = 0;
    int min_left = INT_MAX, min_right = INT_MAX, max_extent = INT_MIN;
    int average_advance = 0;
};

// Each glyph index drawn as the first character that maps to it draws; an index no
// character maps to is empty.
GlyphTables glyph_tables(FontFace& face, const std::vector<std::pair<char32_t, uint32_t>>& characters,
                         uint32_t glyph_count)
{
    constexpr char32_t unmapped = 0xFFFFFFFF;
    std::vector<char32_t> first_character(glyph_count, unmapped);
    for (const auto& [c, index] : characters)
        if (index < glyph_count && first_character[index] == unmapped)
            first_character[index] = c;
    GlyphTables t;
    OutlineWriter outlines(face.cell().ascent);
    Bytes loca, hmtx;
    int inked = 0, advance_sum = 0;
    for (const char32_t c : first_character) {
        const Glyph glyph = c == unmapped ? Glyph {} : face.drawn(c);
        loca.u32(uint32_t(outlines.glyf.bytes.size()));
        const auto [bounds, contours] = outlines.add(glyph.runs);
        const int advance = glyph.advance * unit;
        hmtx.u16(advance);
        hmtx.u16(bounds.empty() ? 0 : bounds.x_min); // the left side bearing is xMin: the pen starts at 0
        t.max_advance = std::max(t.max_advance, advance);
        if (advance > 0) {
            ++inked;
            advance_sum += advance;
        }
        if (bounds.empty())
            continue;
        t.max_contours = std::max(t.max_contours, contours);
        t.max_points = std::max(t.max_points, 4 * contours);
        t.min_left = std::min(t.min_left, bounds.x_min);
        t.min_right = std::min(t.min_right, advance - bounds.x_max);
        t.max_extent = std::max(t.max_extent, bounds.x_max);
        t.font_bounds.add(bounds.x_min, bounds.y_min);
        t.font_bounds.add(bounds.x_max, bounds.y_max);
    }
    loca.u32(uint32_t(outlines.glyf.bytes.size()));
    t.glyf = bytes_of(outlines.glyf.bytes);
    t.loca = bytes_of(loca.bytes);
    t.hmtx = bytes_of(hmtx.bytes);
    t.average_advance = inked ? advance_sum / inked : 0;
    if (t.font_bounds.empty())
        t.font_bounds = {0, 0, 0, 0};
    if (t.min_left == INT_MAX)
        t.min_left = t.min_right = t.max_extent = 0;
    return t;
}

QByteArray head_table(const FontFace& face, const GlyphTables& g)
{
    Writer w;
    w.u32(0x00010000); // version
    w.u32(0x00010000); // revision
    w.u32(0);          // checksum adjustment, filled in with the file
    w.u32(0x5F0F3CF5);
    w.u16(0x000B); // baseline at 0, left side bearing at 0, integer scaling
    w.u16(face.pixel_size() * unit);
    for (int i = 0; i < 4; ++i)
        w.u32(0); // created, modified
    w.u16(g.font_bounds.x_min);
    w.u16(g.font_bounds.y_min);
    w.u16(g.font_bounds.x_max);
    w.u16(g.font_bounds.y_max);
    w.u16(face.bold() ? 1 : 0); // mac style
    w.u16(face.pixel_size());   // smallest readable size
    w.u16(2);                   // font direction hint
    w.u16(1);                   // long loca offsets
    w.u16(0);
    return w.bytes;
}

QByteArray hhea_table(const FontFace& face, const GlyphTables& g, uint32_t glyph_count)
{
    Writer w;
    w.u32(0x00010000);
    w.u16(face.cell().ascent * unit);
    w.u16(-face.cell().descent * unit);
    w.u16(0); // line gap
    w.u16(g.max_advance);
    w.u16(g.min_left);
    w.u16(g.min_right);
    w.u16(g.max_extent);
    w.u16(1); // caret upright
    w.u16(0);
    w.u16(0);
    for (int i = 0; i < 5; ++i)
        w.u16(0); // reserved, metric data format
    w.u16(int(glyph_count));
    return w.bytes;
}

QByteArray maxp_table(const GlyphTables& g, uint32_t glyph_count)
{
    Writer w;
    w.u32(0x00010000);
    w.u16(int(glyph_count));
    w.u16(g.max_points);
    w.u16(g.max_contours);
    w.u16(0); // no composites
    w.u16(0);
    w.u16(2); // zones
    for (int i = 0; i < 8; ++i)
        w.u16(0); // no hinting program
    return w.bytes;
}

// Version 1: weight, style, metrics, and the face's own coverage bits.
QByteArray os2_table(const FontFace& face, const GlyphTables& g,
                     const std::vector<std::pair<char32_t, uint32_t>>& characters)
{
    const CellMetrics& cell = face.cell();
    const std::vector<uint32_t> coverage = face.coverage();
    Writer w;
    w.u16(1);
    w.u16(g.average_advance);
    w.u16(face.bold() ? 700 : 400);
    w.u16(5); // medium width
    w.u16(0); // installable
    for (int i = 0; i < 8; ++i)
        w.u16(0); // subscript and superscript sizes and offsets
    w.u16(face.strikeout().rows * unit);
    w.u16((cell.ascent - face.strikeout().top) * unit);
    w.u16(0); // family class
    for (int i = 0; i < 10; ++i)
        w.u8(0); // PANOSE
    for (int i = 0; i < 4; ++i)
        w.u32(coverage[size_t(i)]);
    w.u32(0x20202020); // vendor
    w.u16(face.bold() ? 0x20 : 0x40);
    const char32_t first = characters.empty() ? 0 : characters.front().first;
    const char32_t last = characters.empty() ? 0 : characters.back().first;
    w.u16(int(std::min<char32_t>(first, 0xFFFF)));
    w.u16(int(std::min<char32_t>(last, 0xFFFF)));
    w.u16(cell.ascent * unit);
    w.u16(-cell.descent * unit);
    w.u16(0); // line gap
    w.u16(cell.ascent * unit);
    w.u16(cell.descent * unit);
    w.u32(coverage[4]);
    w.u32(coverage[5]);
    return w.bytes;
}

// One Unicode subtable (Windows, full repertoire) of groups of consecutive characters whose
// glyph indices are consecutive too.
QByteArray cmap_table(const std::vector<std::pair<char32_t, uint32_t>>& characters)
{
    struct Group {
        uint32_t first, last, glyph;
    };
    std::vector<Group> groups;
    for (const auto& [c, index] : characters) {
        if (!groups.empty() && c == groups.back().last + 1 && index == groups.back().glyph + (c - groups.back().first))
            groups.back().last = c;
        else
            groups.push_back({uint32_t(c), uint32_t(c), index});
    }
    Writer w;
    w.u16(0);
    w.u16(1);
    w.u16(3);
    w.u16(10);
    w.u32(12);
    w.u16(12);
    w.u16(0);
    w.u32(uint32_t(16 + 12 * groups.size()));
    w.u32(0); // any language
    w.u32(uint32_t(groups.size()));
    for (const Group& group : groups) {
        w.u32(group.first);
        w.u32(group.last);
        w.u32(group.glyph);
    }
    return w.bytes;
}

// Qt's one-pixel underline starts at the position (up from the baseline) taken down the page
// to a pixel edge: half a pixel above the rule's top row draws that row.
QByteArray post_table(const FontFace& face)
{
    const TextRule& underline = face.underline();
    Writer w;
    w.u32(0x00030000); // no glyph names
    w.u32(0);          // upright
    w.u16((face.cell().ascent - underline.top) * unit + unit / 2);
    w.u16(underline.rows * unit);
    for (int i = 0; i < 5; ++i)
        w.u32(0);
    return w.bytes;
}

QByteArray name_table(const QString& family, bool bold)
{
    const QString style = bold ? QStringLiteral("Bold") : QStringLiteral("Regular");
    QString postscript = family + QLatin1Char('-') + style;
    postscript.remove(QLatin1Char(' '));
    const std::pair<int, QString> names[] = {
        {1, family}, {2, style}, {4, family + QLatin1Char(' ') + style}, {6, postscript}};
    Writer records, strings;
    for (const auto& [id, text] : names) {
        const qsizetype start = strings.bytes.size();
        for (QChar c : text)
            strings.u16(c.unicode());
        records.u16(3); // Windows, Unicode BMP, US English
        records.u16(1);
        records.u16(0x409);
        records.u16(id);
        records.u16(int(strings.bytes.size() - start));
        records.u16(int(start));
    }
    Writer w;
    w.u16(0);
    w.u16(int(std::size(names)));
    w.u16(6 + 12 * int(std::size(names)));
    w.bytes += records.bytes + strings.bytes;
    return w.bytes;
}

} // namespace

QByteArray strike_font(FontFace& face, const QString& family)
{
    const uint32_t glyph_count = face.glyph_count();
    if (glyph_count == 0 || glyph_count > 0xFFFF || face.pixel_size() * unit > 16384)
        return {};
    const auto characters = face.characters();
    const GlyphTables glyphs = glyph_tables(face, characters, glyph_count);
    truetype::Tables tables;
    tables["OS/2"] = os2_table(face, glyphs, characters);
    tables["cmap"] = cmap_table(characters);
    tables["glyf"] = glyphs.glyf;
    tables["head"] = head_table(face, glyphs);
    tables["hhea"] = hhea_table(face, glyphs, glyph_count);
    tables["hmtx"] = glyphs.hmtx;
    tables["loca"] = glyphs.loca;
    tables["maxp"] = maxp_table(glyphs, glyph_count);
    tables["name"] = name_table(family, face.bold());
    tables["post"] = post_table(face);
    QByteArray file = truetype::assemble(tables);
    file.squeeze(); // Qt keeps it as long as the program runs
    return file;
}

} // namespace platform
