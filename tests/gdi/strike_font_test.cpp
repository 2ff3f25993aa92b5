#include "platform/gdi/strike_font.h"

#include "platform/codepage.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/text.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;

// The ink of a text as Qt draws it in the written font, unantialiased, the cell's top-left
// corner at (1, 0), as a surface of black ink on white.
Surface drawn_by_qt(const QRawFont& raw, const QString& text, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    QPointF pen(1, raw.ascent());
    for (const QPointF& advance : advances) {
        positions.append(pen);
        pen += advance;
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    painter.drawGlyphRun(QPointF(0, 0), run);
    painter.end();
    Surface surface(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface.set_pixel(x, y, (image.pixel(x, y) & 0xFFFFFF) == 0 ? 0 : 0xFFFFFF);
    return surface;
}

// Every strike of MS Sans Serif, regular and bold, written as a font: Qt loads it under the
// family and weight given, with the face's cell, and draws every character of code page 1251
// with exactly the pixels the text calls draw.
TEST(StrikeFont, EachStrikeOfMsSansSerifDrawsInQtAsTheTextCallsDraw)
{
    for (int pixels : {11, 13, 16}) {
        for (bool bold : {false, true}) {
            SCOPED_TRACE(std::to_string(pixels) + (bold ? " bold" : ""));
            StdFont font;
            font.size = pixels * 72.0 / 96.0;
            font.set_bold(bold);
            const auto face = font_face_for(font);
            ASSERT_NE(face, nullptr);
            const QRawFont raw(strike_font(*face, QStringLiteral("Test Face")), face->pixel_size());
            ASSERT_TRUE(raw.isValid());
            EXPECT_EQ(raw.familyName(), QStringLiteral("Test Face"));
            EXPECT_EQ(raw.weight(), bold ? 700 : 400);
            EXPECT_EQ(raw.ascent(), face->cell().ascent);
            EXPECT_EQ(raw.descent(), face->cell().descent);

            for (int first = 0x20; first < 0x100; first += 32) {
                std::string line;
                for (int c = first; c < first + 32; ++c)
                    line += char(c);
                const std::string text = cp1251_to_utf8(line);
                const int height = face->cell().height();
                Surface ours(400, height, 0xFFFFFF);
                DeviceContext dc(ours);
                dc.font = font;
                ASSERT_EQ(TextOutA(&dc, 1, 0, text.data(), int(text.size())), TRUE);
                const Surface qt = drawn_by_qt(raw, QString::fromStdString(text), 400, height);
                EXPECT_TRUE(std::equal(ours.pixels().begin(), ours.pixels().end(), qt.pixels().begin()))
                    << "characters from 0x" << std::hex << first;
            }
        }
    }
}

} // namespace
