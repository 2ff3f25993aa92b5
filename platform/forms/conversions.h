#pragma once
// What the forms run time converts everywhere: the platform's 8-bit text (UTF-8) to and from
// Qt's strings, and a definition's twips to pixels.

#include "platform/host/user_control.h"

#include <QString>

#include <cmath>
#include <string>

namespace platform::forms {

inline QString q(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string utf8(const QString& text)
{
    return text.toStdString();
}

// To the nearest pixel.
inline int pixels(double twips)
{
    return int(std::lround(twips / twips_per_pixel));
}

} // namespace platform::forms
