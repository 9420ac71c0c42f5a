#pragma once

#include <QObject>
#include <QString>

class QAbstractItemView;
class QModelIndex;

// Shows the whole text of a cell whose column cuts it ("…"), or whose end a button in the cell
// covers, as the cell's tooltip, and no tooltip over a cell whose text shows whole. Installed on a view's viewport; it answers every tooltip
// request there, so a model's own tooltip texts do not show.
class CutCellToolTip : public QObject
{
    Q_OBJECT

public:
    static void install(QAbstractItemView *view);

    // The cell's whole text when its cell cuts it, else an empty text.
    static QString cutText(const QAbstractItemView &view, const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CutCellToolTip(QAbstractItemView *view);

    QAbstractItemView *m_view;
};
