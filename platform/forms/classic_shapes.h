#pragma once
// The parts standard controls are built of in the classic look: two-pixel edges, the buttons
// of scroll bars and combo boxes with their arrows, the checkered track. Each is painted in
// whole logical pixels in the classic table's colours, so it scales with the window as a
// picture does and looks the same under any desktop theme.

#include "platform/gdi/colour.h"

#include <QRect>

class QPainter;

namespace platform::forms {

// One ring of an edge: its top and left sides in one colour, its bottom and right sides in
// the other. The top and left sides stop a pixel before the top-right and bottom-left corners,
// which belong to the bottom and right sides.
struct EdgeRing {
    OLE_COLOR top_left;
    OLE_COLOR bottom_right;
};

struct Edge {
    EdgeRing outer;
    EdgeRing inner;
};

// A text box's or a combo box's client edge.
inline constexpr Edge sunken_edge {{COLOR_BTNSHADOW, COLOR_3DHIGHLIGHT}, {COLOR_3DDKSHADOW, COLOR_3DLIGHT}};
// A scroll bar's arrow buttons, its thumb and a combo box's drop button.
inline constexpr Edge raised_edge {{COLOR_3DLIGHT, COLOR_3DDKSHADOW}, {COLOR_3DHIGHLIGHT, COLOR_BTNSHADOW}};
// The same buttons when they cannot be used.
inline constexpr Edge soft_raised_edge {{COLOR_3DHIGHLIGHT, COLOR_3DDKSHADOW}, {COLOR_3DLIGHT, COLOR_BTNSHADOW}};
// The same buttons held down: one shadow line round the face.
inline constexpr Edge flat_edge {{COLOR_BTNSHADOW, COLOR_BTNSHADOW}, {COLOR_BTNFACE, COLOR_BTNFACE}};

// The edge's two rings along the inside of `rect`; what they enclose is left as it is.
void paint_edge(QPainter& painter, const QRect& rect, const Edge& edge);

enum class ArrowDirection { up, down, left, right };

enum class ButtonState { normal, pushed, inactive };

// A scroll bar's or a combo box's button: its edge, the face, the black arrow in the middle
// (one pixel right and down while pushed; grey, over a light copy, when inactive).
void paint_arrow_button(QPainter& painter, const QRect& rect, ArrowDirection direction, ButtonState state);

// A scroll bar's thumb: the raised edge round the face.
void paint_thumb(QPainter& painter, const QRect& rect);

// A scroll bar's track: the 3D highlight on the pixels whose x + y is odd, counted from the
// painter's origin, the scroll bar colour on the others; inverted while the user holds it.
void paint_track(QPainter& painter, const QRect& rect, bool held);

} // namespace platform::forms
