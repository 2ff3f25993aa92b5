#include "platform/gdi/font_refusals.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// Fonts are used on the window's thread only; a run meets one or two such files at most.
std::vector<std::string>& refused()
{
    static std::vector<std::string> paths;
    return paths;
}

} // namespace

bool font_file_refused(const std::string& path)
{
    const auto& paths = refused();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

void refuse_font_file(const std::string& path, const std::string& why)
{
    if (font_file_refused(path))
        return;
    refused().push_back(path);
    std::fprintf(stderr, "velmora: not using the font file %s: %s\n", path.c_str(), why.c_str());
}

} // namespace platform
