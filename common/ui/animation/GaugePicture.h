#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A picture box that keeps what is drawn on it (the waiting dialog's progress gauge): drawing
// goes to `canvas()`, which covers the inner area (inside the border, if there is one) and is
// shown on every repaint.
class GaugePicture : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BorderWidth = 2;

    explicit GaugePicture(QWidget *parent = nullptr);

    bool hasBorder() const { return m_border; }
    void setBorder(bool on);

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor &color) { m_foreColor = color; }
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color) { m_fillColor = color; }

    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    QSize innerSize() const;
    QImage &canvas() { return m_canvas; }
    const QImage &canvas() const { return m_canvas; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitCanvas();

    bool m_border = true;
    QColor m_backColor = Qt::white;
    QColor m_foreColor = Qt::black;
    QColor m_fillColor = QColor(0, 0, 128);
    QString m_tag;
    QImage m_canvas;
};
