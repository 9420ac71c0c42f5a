/*
 * Keeps a drawing in an image the size of the widget's inner area and copies it to the screen on
 * each repaint, with a grey and white border around it when that is switched on. Border changes
 * and resizes go through fitCanvas, which replaces the image only if the inner size differs. A
 * replaced image holds nothing but the back colour, so the owner has to draw again.
 */
#include "GaugePicture.h"

#include <QPainter>

GaugePicture::GaugePicture(QWidget *parent) : QWidget(parent)
{
    fitCanvas();
}

void GaugePicture::setBorder(bool on)
{
    if (m_border == on)
        return;
    m_border = on;
    fitCanvas();
    update();
}

void GaugePicture::setBackColor(const QColor &color)
{
    m_backColor = color;
    m_canvas.fill(color);
    update();
}

QSize GaugePicture::innerSize() const
{
    const int inset = m_border ? 2 * BorderWidth : 0;
    // At least one pixel each way, because a QImage without area is null and cannot be painted on.
    return {qMax(1, width() - inset), qMax(1, height() - inset)};
}

void GaugePicture::fitCanvas()
{
    if (m_canvas.size() == innerSize())
        return;
    m_canvas = QImage(innerSize(), QImage::Format_RGB32);
    m_canvas.fill(m_backColor);
}

void GaugePicture::resizeEvent(QResizeEvent *)
{
    fitCanvas();
}

void GaugePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int inset = m_border ? BorderWidth : 0;
    painter.drawImage(inset, inset, m_canvas);
    if (m_border) {
        const int r = width() - 1;
        const int b = height() - 1;
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawLine(0, 0, r, 0);
        painter.drawLine(0, 0, 0, b);
        painter.setPen(Qt::white);
        painter.drawLine(r, 0, r, b);
        painter.drawLine(0, b, r, b);
    }
}
