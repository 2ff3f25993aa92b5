#include "platform/forms/label_widget.h"

#include "platform/gdi/surface.h"
#include "platform/gdi/text.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::forms {

namespace {

int width_of(DeviceContext& dc, std::string_view text)
{
    SIZE size {};
    GetTextExtentPoint32A(&dc, text.data(), int(text.size()), &size);
    return size.cx;
}

// Whole words from the start while they fit the width, at least one; the spaces where a line
// breaks are dropped.
void wrap(DeviceContext& dc, std::string_view text, int width, std::vector<std::string>& lines)
{
    constexpr auto none = std::string_view::npos;
    size_t start = 0;
    for (;;) {
        const size_t first = text.find_first_not_of(' ', start);
        size_t end = first == none ? text.size() : std::min(text.find(' ', first), text.size());
        for (;;) {
            const size_t next = text.find_first_not_of(' ', end);
            if (next == none)
                break;
            const size_t next_end = std::min(text.find(' ', next), text.size());
            if (width_of(dc, text.substr(start, next_end - start)) > width)
                break;
            end = next_end;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = text.find_first_not_of(' ', end);
        if (start == none)
            return;
    }
}

// The lines a label `width` pixels wide shows: broken at every line break ("\r\n", "\n" or
// "\r"), and when wrapping also between words.
std::vector<std::string> lines_of(DeviceContext& dc, std::string_view caption, int width, bool word_wrap)
{
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = std::min(caption.find_first_of("\r\n", start), caption.size());
        const std::string_view paragraph = caption.substr(start, end - start);
        if (word_wrap)
            wrap(dc, paragraph, width, lines);
        else
            lines.emplace_back(paragraph);
        if (end == caption.size())
            return lines;
        start = end + (caption.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

} // namespace

LabelWidget::LabelWidget(QWidget* parent, StdFont font, LabelAlignment alignment, bool word_wrap)
    : QWidget(parent), m_font(std::move(font)), m_alignment(alignment), m_word_wrap(word_wrap)
{
    // The Qt font only says what the caption is drawn in: nothing draws or measures with it,
    // so Qt loads no font for a label.
    QFont described(QString::fromStdString(m_font.name));
    described.setPixelSize(font_pixel_size(m_font.size));
    described.setBold(m_font.bold());
    described.setItalic(m_font.italic);
    described.setUnderline(m_font.underline);
    described.setStrikeOut(m_font.strikethrough);
    setFont(described);
}

void LabelWidget::set_caption(std::string caption)
{
    m_caption = std::move(caption);
    m_drawn = {};
    update();
}

void LabelWidget::paintEvent(QPaintEvent*)
{
    if (m_drawn.isNull())
        m_drawn = drawn();
    if (!m_drawn.isNull())
        QPainter(this).drawImage(0, 0, m_drawn);
}

void LabelWidget::resizeEvent(QResizeEvent*)
{
    m_drawn = {};
}

void LabelWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        m_drawn = {};
    QWidget::changeEvent(event);
}

// The caption is drawn on a surface of a colour the ink is not, and only the ink goes onto
// the image.
QImage LabelWidget::drawn() const
{
    const int w = width();
    const int h = int(std::min<int64_t>(height(), w > 0 ? max_surface_area / w : 0));
    if (m_caption.empty() || w <= 0 || h <= 0)
        return {};
    const QColor fore = palette().color(QPalette::WindowText);
    const COLORREF ink = RGB(fore.red(), fore.green(), fore.blue());
    Surface surface(w, h, ink ^ 0xFFFFFF);
    DeviceContext dc(surface);
    dc.font = m_font;
    dc.text_colour = ink;
    SIZE cell {};
    GetTextExtentPoint32A(&dc, "", 0, &cell);
    int y = 0;
    for (const std::string& line : lines_of(dc, m_caption, w, m_word_wrap)) {
        if (y >= h || cell.cy <= 0)
            break;
        const int extent = width_of(dc, line);
        const int x = m_alignment == LabelAlignment::right    ? w - extent
                      : m_alignment == LabelAlignment::centre ? (w - extent) / 2
                                                              : 0;
        TextOutA(&dc, x, y, line.data(), int(line.size()));
        y += cell.cy;
    }
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const uint32_t stored_ink = Surface::stored(ink);
    const auto pixels = surface.pixels();
    auto* out = reinterpret_cast<uint32_t*>(image.bits());
    for (size_t i = 0; i < pixels.size(); ++i)
        out[i] = pixels[i] == stored_ink ? stored_ink : 0;
    return image;
}

} // namespace platform::forms
