#pragma once
// The platform's click: the left button pressed over a control and released over it.

#include <QMouseEvent>
#include <QRect>

#include <cmath>
#include <utility>

namespace platform::forms {

// The second press of a double-click is a double-click, not a click, unless the control
// counts it as one.
class ClickTracker {
public:
    explicit ClickTracker(bool double_click_counts) : m_double_click_counts(double_click_counts) {}

    void pressed(const QMouseEvent& event, bool double_click)
    {
        if (event.button() == Qt::LeftButton)
            m_armed = !double_click || m_double_click_counts;
    }
    // True when this release ends a click over `area`.
    bool released(const QMouseEvent& event, const QRect& area)
    {
        if (event.button() != Qt::LeftButton)
            return false;
        const bool armed = std::exchange(m_armed, false);
        // The pixel the pointer is on.
        const QPointF at = event.position();
        return armed && area.contains(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
    }

private:
    bool m_double_click_counts;
    bool m_armed = false;
};

} // namespace platform::forms
