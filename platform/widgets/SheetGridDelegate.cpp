#include "SheetGridDelegate.h"

#include "SheetGridModel.h"

#include <QPainter>

namespace {
// Text stays readable on any fill: dark fills get light text.
QColor textOn(const QColor &fill)
{
    return fill.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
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
    QColor underText;
    if (pattern == 1) {
        painter->fillRect(r, fore);
        underText = fore;
    } else {
        painter->fillRect(r, back);
        painter->fillRect(r, QBrush(fore, Qt::BDiagPattern));
        underText = back;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.trimmed().isEmpty()) {
        painter->setPen(textOn(underText));
        painter->setFont(option.font);
        painter->drawText(r, Qt::AlignCenter, text);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(textOn(underText), 1, Qt::DotLine));
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
