/*
 * Converts font sizes in points to whole pixels.
 */
#include "platform/gdi/font.h"

#include <algorithm>
#include <cmath>

namespace platform {

int font_pixel_size(double points)
{
    if (!std::isfinite(points) || points <= 0)
        return 1;
    // Capping at 1000 pt keeps the int conversion in range: 8.25 × 96 / 72 rounds to 11.
    return std::clamp(int(std::lround(std::min(points, 1000.0) * 96.0 / 72.0)), 1, 1000);
}

} // namespace platform
