#include "platform/gdi/font_file.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>
#include <unistd.h>

#include <memory>

namespace platform {

namespace {

// Only the .ttf files: the .fon files of the same package keep code page bytes, not Unicode.
constexpr const char* fonts_dir = "/usr/share/wine/fonts/";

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

std::optional<FontFile> fontconfig_match(const std::string& name, bool bold, bool italic)
{
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch || !path)
        return std::nullopt;
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return FontFile {reinterpret_cast<const char*>(path), index};
}

} // namespace

std::optional<FontFile> bundled_font_file(const std::string& name, bool bold)
{
    for (const Bundled& b : bundled) {
        if (strcasecmp(name.c_str(), b.name) != 0)
            continue;
        std::string path = std::string(fonts_dir) + (bold ? b.bold : b.regular);
        if (access(path.c_str(), R_OK) != 0)
            return std::nullopt;
        return FontFile {std::move(path), 0};
    }
    return std::nullopt;
}

std::optional<FontFile> font_file_for(const std::string& name, bool bold, bool italic)
{
    if (auto file = bundled_font_file(name, bold))
        return file;
    return fontconfig_match(name, bold, italic);
}

} // namespace platform
