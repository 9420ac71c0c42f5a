#pragma once

#include <QStyledItemDelegate>

// Paints a sheet cell: pattern 1 fills the cell with its foreground colour, pattern 4 lays a
// hatch in the foreground colour over the background colour, an unpainted cell stays plain.
class SheetGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
