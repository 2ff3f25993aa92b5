#pragma once
// The classic style of the standard controls, over Qt's own classic style: a text box's and a
// combo box's sunken client edge (no focus outline: the caret and the selection show the
// focus), the combo box's drop button as wide as a scroll bar, and classic scroll bars, all in
// the classic table's colours and laid out in the platform's classic metrics.

#include <QProxyStyle>

namespace platform::forms {

class ClassicStyle final : public QProxyStyle {
public:
    // The platform's classic metrics, in pixels at 96 dots per inch: the client edge's width,
    // a scroll bar's width (and its arrow buttons' length), and the shortest thumb.
    static constexpr int edge_width = 2;
    static constexpr int scroll_bar_width = 16;
    static constexpr int min_thumb = scroll_bar_width / 2;

    ClassicStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform::forms
