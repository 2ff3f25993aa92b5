#pragma once
// The colours of the standard controls: the classic system colours, whatever the desktop's
// theme, so a window looks as its definition says on every desktop.

#include "platform/gdi/colour.h"

#include <QColor>
#include <QPalette>

namespace platform::forms {

QPalette classic_palette();
// A system colour (0x800000nn) as the classic table has it; any other colour as it is.
QColor classic_colour(OLE_COLOR colour);

} // namespace platform::forms
