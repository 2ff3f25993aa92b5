// Which Qt font draws a font object: a fonts-wine file registered, or the text calls' glyphs written as a font.
#include "platform/gdi/font_engine.h"

#include "platform/gdi/font_face.h"
#include "platform/gdi/font_file.h"
#include "platform/gdi/font_open.h"
#include "platform/gdi/strike_font.h"

#include <QFontDatabase>

#include <strings.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace platform {

namespace {

// A fonts-wine file, registered from its bytes the first time a font asks for it, if the
// text calls draw that font from it: a file missing or refused is left to fontconfig, and Qt
// never opens a path itself. A registration that failed is not tried again.
void register_file(const StdFont& font, const std::string& path)
{
    static std::map<std::string, bool> registered;
    if (registered.contains(path))
        return;
    const std::shared_ptr<FontFace> face = font_face_for(font);
    const auto bytes = face && face->path() == path ? read_font_file(path) : std::nullopt;
    registered[path] = bytes && QFontDatabase::addApplicationFontFromData(*bytes) >= 0;
}

struct WrittenStrike {
    QString family;
    int pixels = 0;
};

// What GDI draws for the font, every glyph of its face at its size (a raster face's strike,
// in GDI's bold when bold), written as a font of its own and registered the first time a
// widget asks for it: a window uses one or two of them. A face found damaged while it is
// written gives way to the face the text calls then draw in.
std::optional<WrittenStrike> written_strike(const StdFont& font)
{
    static std::map<std::pair<QString, bool>, bool> written;
    while (const std::shared_ptr<FontFace> face = font_face_for(font)) {
        const WrittenStrike strike {QStringLiteral("%1 %2px").arg(QString::fromStdString(font.name)).arg(face->pixel_size()),
                                    face->pixel_size()};
        const std::pair<QString, bool> key {strike.family.toLower(), face->bold()};
        if (const auto it = written.find(key); it != written.end())
            return it->second ? std::optional(strike) : std::nullopt;
        const QByteArray file = strike_font(*face, strike.family);
        if (face->damaged())
            continue;
        const bool added = QFontDatabase::addApplicationFontFromData(file) >= 0;
        written[key] = added;
        return added ? std::optional(strike) : std::nullopt;
    }
    return std::nullopt;
}

bool is_raster_face(const StdFont& font)
{
    return strcasecmp(font.name.c_str(), "MS Sans Serif") == 0;
}

QFont qt_font(const QString& family, int pixels, int weight, QFont::HintingPreference hinting, const StdFont& font)
{
    QFont qt(family);
    qt.setPixelSize(pixels);
    qt.setWeight(QFont::Weight(weight));
    qt.setItalic(font.italic);
    qt.setUnderline(font.underline);
    qt.setStrikeOut(font.strikethrough);
    qt.setKerning(false);
    qt.setHintingPreference(hinting);
    // No shaping: one glyph per letter, as GDI draws them ("TM" must not become one sign).
    qt.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging | QFont::PreferNoShaping));
    return qt;
}

// Qt drawing the face itself: a fonts-wine file registered, else fontconfig's match. A raster
// face is left to fontconfig: Qt would draw only its first strike.
QFont font_of_face(const StdFont& font)
{
    if (!is_raster_face(font))
        if (const auto file = bundled_font_file(font.name, font.bold()))
            register_file(font, file->path);
    const int weight = font.weight <= 0 ? 400 : std::min<int>(font.weight, 1000);
    return qt_font(QString::fromStdString(font.name), font_pixel_size(font.size), weight, QFont::PreferFullHinting, font);
}

} // namespace

QFont qt_font_for(const StdFont& font)
{
    return is_raster_face(font) ? qt_drawn_font_for(font) : font_of_face(font);
}

QFont qt_drawn_font_for(const StdFont& font)
{
    const auto strike = written_strike(font);
    if (!strike)
        return font_of_face(font);
    // The written face's own weight: Qt adds no bold of its own. Its outlines lie on pixel
    // edges already: hinting would change nothing.
    return qt_font(strike->family, strike->pixels, font.bold() ? 700 : 400, QFont::PreferNoHinting, font);
}

} // namespace platform
