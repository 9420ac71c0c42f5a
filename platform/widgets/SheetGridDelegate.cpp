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
        // On a hatch the number gets a rim of the plain fill, so no line touches its strokes.
        if (pattern != 1) {
            painter->setPen(fore);
            for (const QPoint offset : {QPoint(-1, -1), QPoint(0, -1), QPoint(1, -1), QPoint(-1, 0), QPoint(1, 0),
                                        QPoint(-1, 1), QPoint(0, 1), QPoint(1, 1)})
                painter->drawText(r.translated(offset), Qt::AlignCenter, text);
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
