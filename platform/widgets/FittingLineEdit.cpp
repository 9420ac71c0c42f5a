#include "FittingLineEdit.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>

FittingLineEdit::FittingLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // Layouts keep a widget's hint until it says it changed.
    connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
}

int FittingLineEdit::textNeed() const
{
    // As the box measures its text before it scrolls: the text, one pixel of caret and the
    // font's overhanging bearings.
    const QFontMetrics metrics(font());
    const int bearings = qMax(0, -metrics.minLeftBearing()) + qMax(0, -metrics.minRightBearing());
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(displayText()))) + 1 + bearings;
}

QSize FittingLineEdit::sizeHint() const
{
    QSize hint = QLineEdit::sizeHint();
    // The plain hint has room for 17 "x" between the same margins and frame.
    const int usual = fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17;
    const int need = textNeed();
    if (need > usual)
        hint.rwidth() += need - usual;
    return hint;
}

void showTextBeginnings(QWidget &window)
{
    for (QLineEdit *box : window.findChildren<QLineEdit *>())
        box->setCursorPosition(0);
}
