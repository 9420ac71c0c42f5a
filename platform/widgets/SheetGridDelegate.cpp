#include "SheetGridDelegate.h"

#include "SheetGridModel.h"

#include <QPainter>

namespace {
// Text stays readable on any fill: dark fills get light text. Darkness as the eye sees it,
// so a pure blue counts as dark.
QColor textOn(const QColor &fill)
{
    const int luma = (299 * fill.red() + 587 * fill.green() + 114 * fill.blue()) / 1000;
    return luma < 140 ? QColor(Qt::white) : QColor(Qt::black);
}

// The hatch is drawn in the background colour; on a fill of nearly that colour it would
// vanish, so it is darkened there.
QColor hatchOn(const QColor &fill, const QColor &back)
{
    const int distance = qAbs(fill.red() - back.red()) + qAbs(fill.green() - back.green()) + qAbs(fill.blue() - back.blue());
    return distance < 96 ? back.darker(160) : back;
}
}

void SheetGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int pattern = index.data(SheetGridModel::PatternRole).toInt();
    const QColor fore = index.data(SheetGridModel::ForeColorRole).value<QColor>();
    const QColor back = index.data(SheetGridModel::BackColorRole).value<QColor>();
    if (pattern == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    const QRect r = option.rect;
    // Both patterns fill the cell with the foreground colour, so a person's colour reads the
    // same on every day; pattern 4 marks its cell with a hatch over the fill.
    painter->fillRect(r, fore);
    if (pattern != 1)
        painter->fillRect(r, QBrush(hatchOn(fore, back), Qt::BDiagPattern));
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.trimmed().isEmpty()) {
        painter->setFont(option.font);
        // On a hatch the number stands on a patch of the plain fill just around its ink, so no
        // line crosses it while the rest of the cell keeps the mark.
        if (pattern != 1) {
            const QFontMetrics metrics = painter->fontMetrics();
            const QRect line = metrics.boundingRect(r, Qt::AlignCenter, text);
            const QRect ink = metrics.tightBoundingRect(text).translated(line.left(), line.top() + metrics.ascent());
            painter->fillRect(ink.adjusted(-1, -1, 1, 1) & r, fore);
        }
        painter->setPen(textOn(fore));
        painter->drawText(r, Qt::AlignCenter, text);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(textOn(fore), 1, Qt::DotLine));
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
