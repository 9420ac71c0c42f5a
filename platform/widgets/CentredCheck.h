#pragma once

#include <QRect>
#include <QStyleOptionViewItem>

class QAbstractItemModel;
class QEvent;
class QModelIndex;
class QPainter;
class QWidget;

// A check-box cell with its box in the middle of the cell, under its centred caption: drawn
// there and clicked there (the style would put it at the cell's left edge).
namespace CentredCheck {

// The box of a cell whose rect the option holds.
QRect rect(const QStyleOptionViewItem &option, const QWidget *widget);
// Paints the cell: background, selection and focus as any cell, then the box. `option` is
// initialised from the index already (the delegate's initStyleOption).
void paint(QPainter *painter, const QStyleOptionViewItem &option, const QWidget *widget);
bool isMouse(const QEvent *event);
// A left click on the box toggles the cell; presses and double-clicks on it are taken so that
// they start no editing. True when the event was the box's.
bool mouseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index,
                const QWidget *widget);

}
