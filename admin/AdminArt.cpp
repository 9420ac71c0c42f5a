/*
 * Paints the toolbar's pictures, the background logo and the window icon with QPainter at the
 * moment they are asked for. A toolbar picture is checked against the key list, drawn by a chain
 * of key comparisons on a transparent image and then turned into a pixmap. The logo takes its own
 * path and shares nothing with the toolbar drawing. The program icon is simply one of the toolbar
 * pictures.
 */
#include "AdminArt.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace {

const QColor Ink(0x20, 0x30, 0x60);
const QColor Accent(0xd0, 0x30, 0x20);
const QColor Paper(0xff, 0xf8, 0xe0);

// Outlines with whatever pen the caller has set and leaves the brush on Paper. The flap's tip lies
// 2 below the middle: for the rectangle (2, 7, 24, 17) it is at (14, 17.5).
void drawEnvelope(QPainter &p, const QRectF &r)
{
    p.setBrush(Paper);
    p.drawRect(r);
    p.drawPolyline(QPolygonF({r.topLeft(), QPointF(r.center().x(), r.center().y() + 2), r.topRight()}));
}

// The text takes its colour from the current pen, so callers set the pen first. The size is in
// pixels, not points, so the glyph keeps its proportion to the 32 x 32 picture on screens of other
// resolutions.
void drawText(QPainter &p, const QRectF &r, const QString &text, int pixelSize, bool bold = true)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, text);
}

// All coordinates assume a 32 x 32 canvas. Each branch starts from the Ink pen of width 2 and sets
// its own brush; a key that matches no branch draws nothing.
void drawImage(QPainter &p, const QString &key)
{
    p.setPen(QPen(Ink, 2));
    if (key == QLatin1String("Zeitplan")) {
        p.setBrush(Paper);
        p.drawRect(4, 6, 24, 22);
        // fillRect uses neither pen nor brush, so the red header band gets no outline of its own.
        p.fillRect(5, 7, 23, 5, Accent);
        // Gives four column lines, at x = 9, 15, 21 and 27.
        for (int x = 9; x < 28; x += 6)
            p.drawLine(x, 14, x, 27);
        p.drawLine(5, 20, 27, 20);
    } else if (key == QLatin1String("Passworte")) {
        p.setBrush(QColor(0xe0, 0xb0, 0x30));
        p.drawEllipse(3, 10, 12, 12);
        p.drawLine(15, 16, 29, 16);
        p.drawLine(25, 16, 25, 21);
        p.drawLine(29, 16, 29, 21);
    } else if (key == QLatin1String("Help")) {
        p.setBrush(QColor(0x30, 0x70, 0xd0));
        p.drawEllipse(3, 3, 26, 26);
        // Changed only after the disc is drawn: the disc keeps its dark outline and the character
        // comes out white.
        p.setPen(Qt::white);
        drawText(p, QRectF(3, 3, 26, 26), QStringLiteral("?"), 20);
    } else if (key == QLatin1String("Telefoneinstellungen")) {
        p.setBrush(Ink);
        QPainterPath handset;
        handset.moveTo(6, 10);
        handset.cubicTo(6, 4, 26, 4, 26, 10);
        handset.lineTo(21, 13);
        handset.lineTo(20, 9);
        handset.cubicTo(16, 8, 16, 8, 12, 9);
        handset.lineTo(11, 13);
        handset.closeSubpath();
        p.drawPath(handset);
        p.setBrush(Paper);
        p.drawRect(7, 16, 18, 12);
        // Three key dots, at x = 11, 16 and 21.
        for (int i = 0; i < 3; ++i)
            p.drawPoint(11 + 5 * i, 22);
    } else if (key == QLatin1String("Einstellungen")) {
        p.setBrush(QColor(0x90, 0x90, 0x98));
        const QPointF c(16, 16);
        // Eight teeth, 45 degrees apart, as spokes of length 13; i = 1 ends near (25.2, 25.2). The
        // disc of radius 9 must come after them, because it covers their inner part and leaves
        // only the tips showing.
        for (int i = 0; i < 8; ++i) {
            const double a = qDegreesToRadians(45.0 * i);
            p.drawLine(c, c + QPointF(13 * qCos(a), 13 * qSin(a)));
        }
        p.drawEllipse(c, 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(c, 3.5, 3.5);
    } else if (key == QLatin1String("Info")) {
        p.setBrush(QColor(0x20, 0x90, 0x50));
        p.drawEllipse(3, 3, 26, 26);
        p.setPen(Qt::white);
        drawText(p, QRectF(3, 3, 26, 26), QStringLiteral("i"), 20);
    } else if (key == QLatin1String("Exit")) {
        p.setBrush(QColor(0xa0, 0x70, 0x40));
        p.drawRect(5, 3, 14, 26);
        // The door is already drawn with the dark pen; the thicker red one is for the arrow alone.
        p.setPen(QPen(Accent, 3));
        p.drawLine(14, 16, 28, 16);
        p.drawLine(23, 11, 28, 16);
        p.drawLine(23, 21, 28, 16);
    } else if (key == QLatin1String("Meldungen")) {
        p.setBrush(Paper);
        QPainterPath bubble;
        bubble.addRoundedRect(3, 4, 26, 18, 5, 5);
        bubble.moveTo(9, 22);
        bubble.lineTo(7, 29);
        bubble.lineTo(15, 22);
        // simplified() merges the tail with the rounded rectangle. Without it the rectangle's
        // lower edge would be stroked across the tail's opening.
        p.drawPath(bubble.simplified());
        p.drawLine(8, 10, 24, 10);
        p.drawLine(8, 15, 20, 15);
    } else if (key == QLatin1String("MeldungenAnzeigen")) {
        p.setBrush(Paper);
        p.drawRect(3, 3, 22, 26);
        // Four text lines, at y = 9, 14, 19 and 24, drawn before the pen turns red for the warning
        // triangle that overlaps the sheet.
        for (int y = 9; y < 27; y += 5)
            p.drawLine(7, y, 21, y);
        p.setBrush(QColor(0xf0, 0xc0, 0x20));
        p.setPen(QPen(Accent, 2));
        p.drawPolygon(QPolygonF({QPointF(22, 14), QPointF(30, 29), QPointF(14, 29)}));
        p.drawLine(22, 19, 22, 24);
    } else if (key == QLatin1String("Benutzer")) {
        p.setBrush(QColor(0x40, 0x80, 0xc0));
        p.drawEllipse(10, 3, 12, 12);
        QPainterPath body;
        body.moveTo(4, 30);
        body.cubicTo(4, 16, 28, 16, 28, 30);
        body.closeSubpath();
        p.drawPath(body);
    } else if (key == QLatin1String("EMailParameter")) {
        drawEnvelope(p, QRectF(2, 7, 24, 17));
        // Set after the envelope, which needs the dark pen for its outline; the character then
        // overlaps the envelope's lower right corner.
        p.setPen(Accent);
        drawText(p, QRectF(14, 14, 18, 18), QStringLiteral("@"), 15);
    }
}

}

// These strings must agree with the ones drawImage compares. A key listed here but not drawn there
// yields a fully transparent picture; one drawn there but not listed here yields a null pixmap.
QStringList AdminArt::toolbarImageKeys()
{
    return {QStringLiteral("Zeitplan"),      QStringLiteral("Passworte"),        QStringLiteral("Help"),
            QStringLiteral("Telefoneinstellungen"), QStringLiteral("Einstellungen"), QStringLiteral("Info"),
            QStringLiteral("Exit"),          QStringLiteral("Meldungen"),        QStringLiteral("MeldungenAnzeigen"),
            QStringLiteral("Benutzer"),      QStringLiteral("EMailParameter")};
}

QPixmap AdminArt::toolbarImage(const QString &key)
{
    if (!toolbarImageKeys().contains(key))
        return {};
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawImage(p, key);
    // Painting must be finished before the image is read for the conversion.
    p.end();
    return QPixmap::fromImage(image);
}

QImage AdminArt::defaultLogo()
{
    QImage logo(399, 176, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    // A bell on the left, the program's name on the right; dark on white so that the white
    // takes the background's colour when the logo is painted.
    p.setPen(QPen(QColor(0x30, 0x30, 0x40), 6));
    p.setBrush(QColor(0x60, 0x60, 0x70));
    // The outline is symmetrical about x = 85, where the clapper and the handle sit too; move all
    // of them together.
    QPainterPath bell;
    bell.moveTo(30, 130);
    bell.cubicTo(50, 110, 45, 40, 85, 35);
    bell.cubicTo(125, 40, 120, 110, 140, 130);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawEllipse(QPointF(85, 142), 10, 10);
    p.drawLine(85, 22, 85, 35);
    p.setPen(QColor(0x30, 0x30, 0x40));
    QFont font;
    font.setPixelSize(64);
    font.setBold(true);
    p.setFont(font);
    // The text box starts right of the bell and ends at the logo's right edge: 160 + 239 = 399.
    p.drawText(QRect(160, 0, 239, 176), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Alarm"));
    p.end();
    return logo;
}

// The key must stay in toolbarImageKeys(), or the icon is made from a null pixmap.
QIcon AdminArt::programIcon()
{
    return QIcon(toolbarImage(QStringLiteral("MeldungenAnzeigen")));
}
