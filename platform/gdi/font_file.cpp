/*
 * Finds the font file for a face name. bundled_font_file maps MS Sans Serif and Tahoma, in any
 * letter case, to a .ttf in font_directory(). matched_font_file asks fontconfig for the best match
 * to family, weight and slant, and returns the file's path and the face's index within it.
 */
#include "platform/gdi/font_file.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

constexpr const char* fonts_dir = "/usr/share/wine/fonts";

// Only the .ttf files: the .fon files of the same package keep code page bytes, not Unicode.
struct Bundled {
    const char* name;
    const char* regular;
    const char* bold;
};
constexpr Bundled bundled[] = {
    {"MS Sans Serif", "ms_sans_serif.ttf", "ms_sans_serif.ttf"},
    {"Tahoma", "tahoma.ttf", "tahomabd.ttf"},
};

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

} // namespace

std::string font_directory()
{
    const char* dir = std::getenv("VELMORA_FONT_DIR");
    // A relative or empty value is ignored, so the folder never depends on the working directory.
    return dir && dir[0] == '/' ? dir : fonts_dir;
}

std::optional<FontFile> matched_font_file(const std::string& name, bool bold, bool italic)
{
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The configured and then the default substitutions fill in the pattern before FcFontMatch
    // compares it with the fonts.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch || !path)
        return std::nullopt;
    int index = 0;
    // When the match has no FC_INDEX, index stays 0, the file's first face.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    // path points into match's storage, so it is copied into the std::string before match is
    // destroyed at return.
    return FontFile {reinterpret_cast<const char*>(path), index};
}

std::optional<FontFile> bundled_font_file(const std::string& name, bool bold)
{
    for (const Bundled& b : bundled) {
        if (strcasecmp(name.c_str(), b.name) != 0)
            continue;
        // For example, "tahoma" with bold gives the folder plus "/tahomabd.ttf"; MS Sans Serif
        // names one file for both weights.
        return FontFile {font_directory() + '/' + (bold ? b.bold : b.regular), 0};
    }
    return std::nullopt;
}

} // namespace platform
