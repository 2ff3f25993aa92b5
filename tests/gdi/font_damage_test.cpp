// A fonts-wine file that FreeType cannot use, or that is no regular file at all, is as a
// missing one: its text draws in fontconfig's match, and one line on stderr names the file.
// Each case is a run of its own, in a child process that must finish in time: an open that
// waits for a FIFO's writer would hang it.
#include "platform/gdi/font_engine.h"
#include "platform/gdi/text.h"
#include "platform/gdi/truetype_file.h"
#include "tests/support/bounded_child.h"
#include "tests/support/scratch_dir.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace platform;
namespace fs = std::filesystem;

const fs::path fonts_wine = "/usr/share/wine/fonts";
constexpr const char* file_name = "ms_sans_serif.ttf";

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// fonts-wine's folder with Tahoma's files linked to the real ones and MS Sans Serif as a case
// makes it (none at all when it makes nothing).
fs::path font_folder(const fs::path& where, const std::function<void(const fs::path&)>& make)
{
    fs::create_directories(where);
    for (const char* tahoma : {"tahoma.ttf", "tahomabd.ttf"})
        fs::create_symlink(fonts_wine / tahoma, where / tahoma);
    if (make)
        make(where / file_name);
    return where;
}

StdFont ms_sans_serif(double size, bool underline)
{
    StdFont font;
    font.size = size;
    font.set_bold(true);
    font.underline = underline;
    return font;
}

// The captions of the main window's address label and the search window's prompt, in their
// fonts, black on white.
Surface labels()
{
    Surface surface(200, 40, 0xFFFFFF);
    DeviceContext dc(surface);
    dc.text_colour = 0;
    const struct {
        StdFont font;
        std::string text;
        int y;
    } captions[] = {{ms_sans_serif(9.75, true), "http://", 2}, {ms_sans_serif(8.25, false), "Введите слово для поиска:", 20}};
    for (const auto& c : captions) {
        dc.font = c.font;
        TextOutA(&dc, 2, c.y, c.text.data(), int(c.text.size()));
    }
    return surface;
}

int64_t ink(const Surface& surface)
{
    return std::count(surface.pixels().begin(), surface.pixels().end(), Surface::stored(0));
}

// Ink pixels of a text drawn by Qt in the Qt font of the font object, as a text box draws.
int qt_ink(const StdFont& font, const QString& text)
{
    QImage image(300, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(qt_font_for(font));
    painter.setPen(Qt::black);
    painter.drawText(2, 30, text);
    painter.end();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return count;
}

// Runs `body` as a run of the program of its own, with what it writes on stderr into `log`.
std::string run_with_stderr_in(const fs::path& log, const std::function<std::string()>& body)
{
    return test_support::run_in_child([&] {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
            return std::string("no log");
        ::close(fd);
        return body();
    });
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Empty when `log` holds exactly one line and it names `path`.
std::string one_line_naming(const fs::path& log, const fs::path& path)
{
    const std::string said = contents(log);
    const auto said_lines = lines(said);
    if (said_lines.size() != 1 || said_lines[0].find(path.string()) == std::string::npos)
        return "stderr said \"" + said + "\", not one line naming " + path.string();
    return {};
}

TEST(FontDamage, AnUnusableMsSansSerifDrawsInFontconfigsMatchAndIsNamedOnce)
{
    const std::string sound = contents(fonts_wine / file_name);
    ASSERT_GT(sound.size(), 10000u);
    std::string garbage(sound.size(), '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char* label;
        std::function<void(const fs::path&)> make;
        bool refused;
    } cases[] = {
        {"garbage", [&](const fs::path& p) { write(p, garbage); }, true},
        {"empty", [](const fs::path& p) { write(p, ""); }, true},
        {"a 1,000-byte stub", [&](const fs::path& p) { write(p, sound.substr(0, 1000)); }, true},
        {"cut to half", [&](const fs::path& p) { write(p, sound.substr(0, sound.size() / 2)); }, true},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, true},
        {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, true},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, true},
        {"a link that leads nowhere", [](const fs::path& p) { fs::create_symlink("gone.ttf", p); }, true},
        {"a link to the sound file", [](const fs::path& p) { fs::create_symlink(fonts_wine / file_name, p); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const test::ScratchDir scratch;
        const fs::path folder = font_folder(scratch.path / "fonts", c.make);
        const fs::path missing = font_folder(scratch.path / "missing", nullptr);
        const fs::path log = scratch.path / "stderr";
        const std::string failure = run_with_stderr_in(log, [&]() -> std::string {
            ::setenv("VELMORA_FONT_DIR", folder.c_str(), 1);
            const Surface drawn = labels();
            // The address typed into a text box, drawn from FreeType's glyphs by Qt.
            const int typed = qt_ink(ms_sans_serif(9.75, true), QStringLiteral("orlanwerk.example"));
            // Drawn again: the file is named once, however many fonts ask for it.
            labels();
            ::setenv("VELMORA_FONT_DIR", missing.c_str(), 1);
            const Surface unbundled = labels();
            ::unsetenv("VELMORA_FONT_DIR");
            const Surface bundled = labels();
            const Surface& expected = c.refused ? unbundled : bundled;
            if (ink(drawn) < 100)
                return "the labels drew " + std::to_string(ink(drawn)) + " pixels of ink";
            if (!std::equal(drawn.pixels().begin(), drawn.pixels().end(), expected.pixels().begin()))
                return std::string("the labels differ from those drawn with MS Sans Serif ")
                    + (c.refused ? "missing" : "sound");
            if (typed < 60)
                return "the typed address drew " + std::to_string(typed) + " pixels of ink";
            return {};
        });
        EXPECT_EQ(failure, "");
        if (c.refused)
            EXPECT_EQ(one_line_naming(log, folder / file_name), "");
        else
            EXPECT_EQ(contents(log), "");
    }
}

// A font of three glyphs: none, a square that "A", "a" and "0" draw, and one whose outline
// claims more points than it holds, which "Q" draws.
std::string font_with_a_broken_glyph()
{
    using truetype::Writer;
    Writer square;
    square.u16(1); // contours
    for (int v : {100, 0, 500, 600})
        square.u16(v);
    square.u16(3); // last point
    square.u16(0); // no instructions
    for (int i = 0; i < 4; ++i)
        square.u8(0x01); // on the curve, coordinates as shorts
    for (int dx : {100, 0, 400, 0})
        square.u16(dx);
    for (int dy : {0, 600, 0, -600})
        square.u16(dy);
    square.pad_to(4);
    Writer broken;
    broken.u16(1);
    for (int v : {100, 0, 500, 600})
        broken.u16(v);
    broken.u16(200);
    broken.u16(0);
    broken.u8(0x01);
    broken.pad_to(4);

    truetype::Tables tables;
    tables["glyf"] = square.bytes + broken.bytes;
    Writer loca;
    for (qsizetype at : {qsizetype(0), qsizetype(0), square.bytes.size(), square.bytes.size() + broken.bytes.size()})
        loca.u32(uint32_t(at));
    tables["loca"] = loca.bytes;
    Writer hmtx;
    for (int i = 0; i < 3; ++i) {
        hmtx.u16(600);
        hmtx.u16(i == 0 ? 0 : 100);
    }
    tables["hmtx"] = hmtx.bytes;
    Writer head;
    for (uint32_t v : {0x00010000u, 0x00010000u, 0u, 0x5F0F3CF5u})
        head.u32(v);
    head.u16(0x000B);
    head.u16(1000); // units per em
    for (int i = 0; i < 4; ++i)
        head.u32(0);
    for (int v : {100, 0, 500, 600, 0, 8, 2, 1, 0}) // bounds, style, smallest size, hint, long loca, format
        head.u16(v);
    tables["head"] = head.bytes;
    Writer hhea;
    hhea.u32(0x00010000);
    for (int v : {800, -200, 0, 600, 0, 100, 500, 1, 0, 0, 0, 0, 0, 0, 0, 3})
        hhea.u16(v);
    tables["hhea"] = hhea.bytes;
    Writer maxp;
    maxp.u32(0x00010000);
    for (int v : {3, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0})
        maxp.u16(v);
    tables["maxp"] = maxp.bytes;
    Writer cmap; // one Unicode subtable of single-character groups
    const std::pair<char32_t, int> mapped[] = {{U'0', 1}, {U'A', 1}, {U'Q', 2}, {U'a', 1}};
    for (int v : {0, 1, 3, 10})
        cmap.u16(v);
    cmap.u32(12);
    cmap.u16(12);
    cmap.u16(0);
    cmap.u32(uint32_t(16 + 12 * std::size(mapped)));
    cmap.u32(0);
    cmap.u32(uint32_t(std::size(mapped)));
    for (const auto& [c, glyph] : mapped) {
        cmap.u32(c);
        cmap.u32(c);
        cmap.u32(uint32_t(glyph));
    }
    tables["cmap"] = cmap.bytes;
    return truetype::assemble(tables).toStdString();
}

Surface drawn_in_ms_sans_serif(const std::string& text)
{
    Surface surface(80, 20, 0xFFFFFF);
    DeviceContext dc(surface);
    dc.font = ms_sans_serif(8.25, false);
    dc.text_colour = 0;
    TextOutA(&dc, 2, 2, text.data(), int(text.size()));
    return surface;
}

// A glyph that fails only when a text asks for it: that text, and every one after it, draws in
// the match as a whole, and widgets' fonts are written from the match.
TEST(FontDamage, AGlyphFreeTypeCannotLoadGivesTheWholeFaceToFontconfigsMatch)
{
    const test::ScratchDir scratch;
    const std::string font = font_with_a_broken_glyph();
    const fs::path folder = font_folder(scratch.path / "fonts", [&](const fs::path& p) { write(p, font); });
    const fs::path missing = font_folder(scratch.path / "missing", nullptr);
    const fs::path log = scratch.path / "stderr";
    const std::string failure = run_with_stderr_in(log, [&]() -> std::string {
        ::setenv("VELMORA_FONT_DIR", missing.c_str(), 1);
        const Surface matched = drawn_in_ms_sans_serif("AQa");
        ::setenv("VELMORA_FONT_DIR", folder.c_str(), 1);
        const Surface square = drawn_in_ms_sans_serif("A");
        if (ink(square) < 10 || !contents(log).empty())
            return "the sound glyph did not draw alone";
        const Surface drawn = drawn_in_ms_sans_serif("AQa");
        if (!std::equal(drawn.pixels().begin(), drawn.pixels().end(), matched.pixels().begin()))
            return "the text with the broken glyph is not all in the match";
        return {};
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(one_line_naming(log, folder / file_name), "");

    // A widget's font is written from every glyph at once: the broken one shows while it is.
    const std::string widget_failure = run_with_stderr_in(log, [&]() -> std::string {
        ::setenv("VELMORA_FONT_DIR", folder.c_str(), 1);
        const int q = qt_ink(ms_sans_serif(8.25, false), QStringLiteral("Q"));
        return q < 10 ? "\"Q\" drew " + std::to_string(q) + " pixels of ink in a text box" : "";
    });
    EXPECT_EQ(widget_failure, "");
    EXPECT_EQ(one_line_naming(log, folder / file_name), "");
}

} // namespace
