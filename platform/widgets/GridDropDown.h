#pragma once

#include <QFrame>
#include <QPointer>
#include <QStringList>

class EditGrid;
class QStandardItemModel;
class QTableView;

// The drop-down list of a grid column: rows with named columns, shown under the grid's active
// cell, or above it where the screen has no room below (PopupPlacement). Picking a row writes
// its first column into that cell as if typed (one change()).
// Attach it with EditGrid::setColumnDropDown; F4 or Alt+Down in the column opens it, and so
// does a click on the grid's drop-down button at the right end of the active cell.
class GridDropDown : public QFrame
{
    Q_OBJECT

public:
    // A list of up to this many rows opens with all of them in view; a longer one scrolls.
    static constexpr int RowLimit = 8;

    explicit GridDropDown(QWidget *parent = nullptr);

    void setColumns(const QStringList &names);
    int cols() const;
    int columnIndex(const QString &name) const; // case-insensitive; -1 when unknown
    QString columnName(int column) const;
    void setColumnCaption(int column, const QString &caption);
    void setColumnVisible(int column, bool visible);

    void addRow(const QStringList &values);
    void removeAll();
    int rows() const;
    QString cellText(int row, int column) const;
    QString cellText(int row, const QString &column) const { return cellText(row, columnIndex(column)); }
    int row() const;
    void setRow(int row);

    bool isDroppedDown() const { return isVisible(); }
    EditGrid *grid() const { return m_grid; }
    // Shows the list beside the active cell of `grid`, on the row matching the cell's text.
    void dropDown(EditGrid *grid);
    void closeUp();
    // Writes the row's first column into the grid's active cell and closes the list.
    void pick(int row);

    QTableView *view() const { return m_view; }
    // The height the list opens with: frame, header and its rows up to RowLimit.
    int openHeight() const;

signals:
    void dropped();
    void closedUp();
    void picked(int row);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QStandardItemModel *m_model;
    QTableView *m_view;
    QStringList m_names;
    QPointer<EditGrid> m_grid;
};
