#pragma once

#include <QStyledItemDelegate>

// Paints a sheet cell: pattern 1 fills the cell with its foreground colour, pattern 4 fills it
// the same way and lays a hatch in the background colour over it; the text is drawn in a
// colour that contrasts with the fill (on a hatch over a patch of the plain fill). An unpainted
// cell stays plain.
class SheetGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
