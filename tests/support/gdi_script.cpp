/*
 * Replays a line-based drawing script against the platform's GDI layer, renders what it draws as
 * text, and helps compare that text with an oracle's output file. Each script line is a command
 * followed by integer arguments. A "size" line must come first: it makes the surface and device
 * context that the later commands draw on. Answer commands (dump, getpixel, the rgn-* commands,
 * extent) append text blocks that begin with the command's name. The oracle helpers rely on those
 * headers: oracle_blocks splits an output file at them, parse_dump turns a dump block into pixels,
 * and describe_difference lays two outputs against each other with dumps drawn as pictures.
 */
#include "tests/support/gdi_script.h"

#include "platform/codepage.h"
#include "platform/gdi/gradient.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test_support {

using namespace platform;

namespace {

// Reads the rest of the line as integers and stops at the first word that begins with '#'. Base 0
// accepts decimal, 0x hex and leading-zero octal, so 255 and 0xff give one value and 010 gives 8.
// A word with trailing characters, such as 12px, throws here, and stoll itself throws on a word
// with no number in front.
std::vector<long long> parse_arguments(std::istringstream& words, const std::string& command)
{
    std::vector<long long> values;
    std::string word;
    while (words >> word) {
        if (word[0] == '#')
            break;
        size_t used = 0;
        long long value = std::stoll(word, &used, 0);
        if (used != word.size())
            throw std::runtime_error(command + ": not an integer: " + word);
        values.push_back(value);
    }
    return values;
}

void expect_count(const std::string& command, const std::vector<long long>& args, size_t count)
{
    if (args.size() != count)
        throw std::runtime_error(command + ": expected " + std::to_string(count) + " arguments");
}

// The first argument is the point count n, and 2n coordinates follow as x y pairs. For example, 3
// 0 0 4 0 0 4 gives three points; a count that disagrees with the number of words throws.
std::vector<POINT> points_of(const std::string& command, const std::vector<long long>& args)
{
    if (args.empty() || args.size() != 1 + 2 * size_t(args[0]))
        throw std::runtime_error(command + ": bad point list");
    std::vector<POINT> points;
    for (size_t i = 1; i < args.size(); i += 2)
        points.push_back({LONG(args[i]), LONG(args[i + 1])});
    return points;
}

// Each 8-bit channel of the COLORREF moves into the high byte of the 16-bit TRIVERTEX channel, so
// 0xff becomes 0xff00. Alpha is left 0.
TRIVERTEX vertex(long long x, long long y, long long colour)
{
    return {LONG(x), LONG(y), COLOR16(GetRValue(COLORREF(colour)) << 8),
            COLOR16(GetGValue(COLORREF(colour)) << 8), COLOR16(GetBValue(COLORREF(colour)) << 8), 0};
}

// The byte string that ends a text command: hex digit pairs, or "-" for none. It is taken off
// the words, so the integers before it parse as usual.
std::string take_bytes(std::istringstream& words, const std::string& command)
{
    std::string rest, word, kept;
    std::getline(words, rest);
    rest = rest.substr(0, rest.find('#'));
    std::istringstream split(rest);
    std::vector<std::string> all;
    while (split >> word)
        all.push_back(word);
    if (all.empty())
        throw std::runtime_error(command + ": no byte string");
    for (size_t i = 0; i + 1 < all.size(); ++i)
        kept += all[i] + " ";
    // Puts the other words back for parse_arguments. clear() is needed because getline left the
    // stream at its end, and an ended stream would yield no integers.
    words.str(kept);
    words.clear();
    std::string bytes;
    if (all.back() == "-")
        return bytes;
    if (all.back().size() % 2 != 0)
        throw std::runtime_error(command + ": odd byte string: " + all.back());
    // Each pair of hex digits is one byte, so 41c0 gives 0x41 then 0xc0. A pair that stoi cannot
    // read as two hex digits, such as 4g, throws.
    for (size_t i = 0; i < all.back().size(); i += 2) {
        size_t used = 0;
        const std::string pair = all.back().substr(i, 2);
        const int byte = std::stoi(pair, &used, 16);
        if (used != 2)
            throw std::runtime_error(command + ": not hex: " + pair);
        bytes += char(byte);
    }
    return bytes;
}

// Our 8-bit text is UTF-8: the script's bytes are read in the code page of the font's
// character set, Cyrillic 1251 for 204; other sets take ASCII only.
std::string text_of(const std::string& bytes, const StdFont& font, const std::string& command)
{
    if (font.charset == 204)
        return cp1251_to_utf8(bytes);
    // Outside set 204 the bytes pass through unchanged, so any byte with the high bit set is
    // refused rather than misread.
    for (char c : bytes)
        if (uint8_t(c) >= 0x80)
            throw std::runtime_error(command + ": only ASCII outside character set 204");
    return bytes;
}

// CreateFontA's height in pixels: negative is the character height, the only kind a
// font object holds (in points, at 96 dots per inch).
StdFont font_of(const std::vector<long long>& a, const std::string& name)
{
    if (a[0] >= 0)
        throw std::runtime_error("font: only negative heights (character heights)");
    StdFont font;
    font.name = name;
    // For example, a height of -16 pixels gives 16 * 72 / 96 = 12 points.
    font.size = double(-a[0]) * 72.0 / 96.0;
    // The arguments after the height are weight, italic, underline, strikethrough and character
    // set; each flag is true when nonzero.
    font.weight = int16_t(a[1]);
    font.italic = a[2] != 0;
    font.underline = a[3] != 0;
    font.strikethrough = a[4] != 0;
    font.charset = int16_t(a[5]);
    return font;
}

std::string hex(COLORREF colour)
{
    char text[16];
    // Ordinary colours are zero-padded to six hex digits, so 255 prints as 0000ff; CLR_INVALID is
    // padded to eight.
    std::snprintf(text, sizeof text, colour == CLR_INVALID ? "%08x" : "%06x", colour);
    return text;
}

} // namespace

// Writes a "dump W H" header, then one line per row of space-separated hex colours, which is the
// form parse_dump and picture_row read back.
std::string dump_surface(const Surface& surface)
{
    std::string out = "dump " + std::to_string(surface.width()) + " " + std::to_string(surface.height()) + "\n";
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = 0; x < surface.width(); ++x) {
            out += hex(surface.pixel(x, y));
            out += x + 1 < surface.width() ? ' ' : '\n';
        }
    }
    return out;
}

// One line per row: '#' where the region contains the pixel, '.' elsewhere. Only the given width
// and height are shown, so any part of the region outside the surface never appears.
std::string dump_mask(const Region& region, int width, int height)
{
    std::string out = "mask " + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out += region.contains(x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

std::string replay_gdi_script(std::string_view script)
{
    std::istringstream lines {std::string(script)};
    std::unique_ptr<Surface> surface;
    std::unique_ptr<DeviceContext> dc;
    std::string out;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command;
        // Blank lines and lines whose first word starts with '#' are skipped.
        if (!(words >> command) || command[0] == '#')
            continue;
        // The byte string is taken off before the integers are read. Left in place, a word like
        // 41c0 or - would make parse_arguments throw.
        const bool takes_bytes = command == "font" || command == "textout" || command == "extent";
        const std::string bytes = takes_bytes ? take_bytes(words, command) : std::string();
        auto a = parse_arguments(words, command);
        if (command == "size") {
            expect_count(command, a, 2);
            // Each size line starts a fresh surface filled with 0 and a new context, so pen, text
            // colour and font set on the earlier context no longer apply.
            surface = std::make_unique<Surface>(int(a[0]), int(a[1]), 0);
            dc = std::make_unique<DeviceContext>(*surface);
            continue;
        }
        // Every later command needs the context, so a script that draws before its first size line
        // throws.
        if (!dc)
            throw std::runtime_error(command + " before size");
        if (command == "clear") {
            expect_count(command, a, 1);
            surface->fill(COLORREF(a[0]));
        } else if (command == "pen") {
            expect_count(command, a, 1);
            dc->pen = COLORREF(a[0]);
        } else if (command == "moveto") {
            expect_count(command, a, 2);
            MoveToEx(dc.get(), int(a[0]), int(a[1]), nullptr);
        } else if (command == "lineto") {
            expect_count(command, a, 2);
            LineTo(dc.get(), int(a[0]), int(a[1]));
        } else if (command == "arc") {
            expect_count(command, a, 8);
            Arc(dc.get(), int(a[0]), int(a[1]), int(a[2]), int(a[3]), int(a[4]), int(a[5]), int(a[6]),
                int(a[7]));
        } else if (command == "roundrect") {
            expect_count(command, a, 6);
            RoundRect(dc.get(), int(a[0]), int(a[1]), int(a[2]), int(a[3]), int(a[4]), int(a[5]));
        } else if (command == "polygon") {
            auto points = points_of(command, a);
            Polygon(dc.get(), points.data(), int(points.size()));
        } else if (command == "setpixel") {
            expect_count(command, a, 3);
            SetPixel(dc.get(), int(a[0]), int(a[1]), COLORREF(a[2]));
        } else if (command == "getpixel") {
            expect_count(command, a, 2);
            out += "getpixel " + std::to_string(a[0]) + " " + std::to_string(a[1]) + " " +
                   hex(GetPixel(dc.get(), int(a[0]), int(a[1]))) + "\n";
        } else if (command == "gradient") {
            expect_count(command, a, 7);
            // The arguments are the fill mode, then x, y and colour for each of two vertices. The
            // rectangle names vertex 1 as its upper left and vertex 0 as its lower right.
            TRIVERTEX v[2] = {vertex(a[1], a[2], a[3]), vertex(a[4], a[5], a[6])};
            GRADIENT_RECT rect {1, 0};
            GradientFill(dc.get(), v, 2, &rect, 1, uint32_t(a[0]));
        } else if (command == "rgn-roundrect") {
            expect_count(command, a, 6);
            // Region commands draw nothing; they answer with the region's mask at the surface's
            // current size.
            out += dump_mask(CreateRoundRectRgn(int(a[0]), int(a[1]), int(a[2]), int(a[3]), int(a[4]), int(a[5])),
                             surface->width(), surface->height());
        } else if (command == "rgn-ellipse") {
            expect_count(command, a, 4);
            out += dump_mask(CreateEllipticRgn(int(a[0]), int(a[1]), int(a[2]), int(a[3])), surface->width(),
                             surface->height());
        } else if (command == "rgn-polygon") {
            auto points = points_of(command, a);
            out += dump_mask(CreatePolygonRgn(points.data(), int(points.size()), WINDING), surface->width(),
                             surface->height());
        } else if (command == "font") {
            expect_count(command, a, 6);
            // The font name is the command's byte string exactly as given, with no character-set
            // conversion.
            dc->font = font_of(a, bytes);
        } else if (command == "textcolor") {
            expect_count(command, a, 1);
            dc->text_colour = COLORREF(a[0]);
        } else if (command == "textout") {
            expect_count(command, a, 2);
            // The text is converted by the font current at this line, so a font line must precede
            // textout for non-ASCII text to be accepted.
            const std::string text = text_of(bytes, dc->font, command);
            TextOutA(dc.get(), int(a[0]), int(a[1]), text.data(), int(text.size()));
        } else if (command == "extent") {
            expect_count(command, a, 0);
            const std::string text = text_of(bytes, dc->font, command);
            SIZE size {};
            GetTextExtentPoint32A(dc.get(), text.data(), int(text.size()), &size);
            out += "extent " + std::to_string(size.cx) + " " + std::to_string(size.cy) + "\n";
        } else if (command == "dump") {
            out += dump_surface(*surface);
        } else {
            throw std::runtime_error("unknown command: " + command);
        }
    }
    return out;
}

namespace {

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// One row of a dump as characters: '.' for a pixel equal to the row's first
// expected colour, '#' for another colour that matches, '!' where the two differ.
// Differing pixels are also listed in `details`.
std::string picture_row(const std::string& expected, const std::string& actual, int y, std::string& details)
{
    std::istringstream e(expected), a(actual);
    std::string ew, aw, first, row;
    // Walks the expected row's words. An actual row that runs short shows <missing> and marks '!';
    // actual words beyond the expected ones are not looked at.
    for (int x = 0; e >> ew; ++x) {
        if (!(a >> aw))
            aw = "<missing>";
        if (first.empty())
            first = ew;
        if (ew != aw) {
            row += '!';
            details += "  (" + std::to_string(x) + ", " + std::to_string(y) + ") expected " + ew + " actual " + aw + "\n";
        } else {
            row += ew == first ? '.' : '#';
        }
    }
    return row;
}

} // namespace

// Collects each block that starts with an answer line of the given kind and runs until the next
// answer line of any kind. For example, with kind "dump", a getpixel line ends a dump block and is
// not kept. Lines before the first answer line are dropped.
std::vector<std::string> oracle_blocks(const std::string& out_file, std::string_view kind)
{
    const std::string header = std::string(kind) + " ";
    std::ifstream in(out_file);
    std::vector<std::string> blocks;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // Every answer line starts with its command's name; picture rows never do.
        const bool answer = line.rfind("dump ", 0) == 0 || line.rfind("mask ", 0) == 0 ||
                            line.rfind("getpixel ", 0) == 0 || line.rfind("extent ", 0) == 0 ||
                            line.rfind("metrics ", 0) == 0;
        if (answer) {
            // The header carries a trailing space, so kind "dump" matches "dump 4 4" but not a
            // longer command name.
            inside = line.rfind(header, 0) == 0;
            if (inside)
                blocks.emplace_back();
        }
        if (inside)
            blocks.back() += line + "\n";
    }
    return blocks;
}

std::vector<std::string> oracle_dumps(const std::string& out_file)
{
    return oracle_blocks(out_file, "dump");
}

// Reads "dump W H" and then exactly W*H hex pixels, row by row. Words past that count are left
// unread, and too few words throws. For example, "dump 2 1\nff 00ff00\n" gives two pixels. The
// header word itself is not checked.
OracleDump parse_dump(const std::string& block)
{
    OracleDump dump;
    std::istringstream in(block);
    std::string word;
    in >> word >> dump.width >> dump.height;
    while (dump.pixels.size() < size_t(dump.width) * size_t(dump.height) && in >> word)
        dump.pixels.push_back(uint32_t(std::stoul(word, nullptr, 16)));
    if (dump.pixels.size() != size_t(dump.width) * size_t(dump.height))
        throw std::runtime_error("a dump shorter than its size");
    return dump;
}

// Maps the colour on each "syscolor INDEX HEX" line to every index that gave it, so two indices
// sharing one colour land in the same set. Lines that do not parse this way are passed over.
std::map<uint32_t, std::set<int>> oracle_roles(const std::string& out_file)
{
    std::map<uint32_t, std::set<int>> roles;
    std::ifstream in(out_file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string command, value;
        int index = 0;
        if (words >> command >> index >> value && command == "syscolor")
            roles[uint32_t(std::stoul(value, nullptr, 16))].insert(index);
    }
    return roles;
}

// Returns empty for equal text. Otherwise it walks both outputs line by line, steered by the
// expected side. After an expected dump header, lines are drawn as picture rows until a mask or
// getpixel line. Other lines are shown only where they differ.
std::string describe_difference(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return {};
    auto want = split_lines(expected);
    auto got = split_lines(actual);
    std::string out;
    bool in_dump = false;
    int dump_row = 0;
    std::string details;
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "<missing>";
        const std::string g = i < got.size() ? got[i] : "<missing>";
        if (w.rfind("dump ", 0) == 0) {
            in_dump = true;
            dump_row = 0;
            out += w + "   ('!' marks a differing pixel)\n";
            continue;
        }
        if (w.rfind("mask ", 0) == 0 || w.rfind("getpixel", 0) == 0)
            in_dump = false;
        if (in_dump) {
            out += picture_row(w, g, dump_row++, details) + "\n";
        } else if (w != g) {
            out += "line " + std::to_string(i + 1) + ": expected " + w + "\n" + std::string(i < 9 ? 8 : 9, ' ') +
                   "   actual " + g + "\n";
        }
    }
    // The differing-pixel details are cut at 2000 characters so that a wholly different dump still
    // gives a readable message; the picture rows above are kept whole.
    if (details.size() > 2000)
        details = details.substr(0, 2000) + "  ...\n";
    return out + details;
}

} // namespace test_support
