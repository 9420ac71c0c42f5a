#pragma once

#include "EditGridModel.h"
#include "GridColumnFit.h"
#include "EditGridTypes.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <functional>

class GridDropButton;
class GridDropDown;
class QAbstractButton;
class QAction;
class QLineEdit;
class QMenu;

// An editable grid that holds its rows itself (filled row by row by code) and reports the
// user's edits as events. DataGrid stays the read-only grid of the logs.
//
// Edits: a cell's text goes into the row at every keystroke (cellText always shows what the
// user sees) and raises change(). The first change of a row starts its row edit
// (rowEditStarted, with rowBeforeEdit() holding the row as it was). Leaving the cell raises
// beforeColUpdate/afterColUpdate; leaving the row, or commitRow(), raises beforeUpdate (any
// handler may refuse: the user stays on the row with the edit pending), then for the add-row
// afterInsert, then afterUpdate. Writes by code (addItem, addRow, setCellText, removeItem,
// removeAll) raise no events; setActiveText() is the one code write that counts as typing.
//
// Key and focus seam: the grid and its cell editor are one control. Every key event of either
// (KeyPress, KeyRelease, ShortcutOverride) is offered first to the filters added with
// addKeyFilter(), as filter->eventFilter(grid, event); the watched object is always the grid,
// also while the cell editor has the keyboard focus. A filter that returns true swallows the
// key. gotFocus()/lostFocus() fire when the focus enters or leaves the grid with its editor and
// drop-down, never when it moves between them.
class EditGrid : public QTableView
{
    Q_OBJECT

public:
    // How the grid gets its rows; only the add-item mode exists here, the other value is kept so
    // callers that check the mode read naturally.
    enum DataMode { DataModeBound = 0, DataModeAddItem = 2 };

    explicit EditGrid(QWidget *parent = nullptr);
    ~EditGrid() override;

    // Columns. setColumns drops every row, gives each column its name as caption and then
    // raises initColumnProps, where the owner sets captions, flags, styles and drop-downs.
    void setColumns(const QStringList &names);
    int cols() const { return m_model->columnCount(); }
    int columnIndex(const QString &name) const; // case-insensitive; -1 when unknown
    QString columnName(int column) const;
    QString columnCaption(int column) const;
    void setColumnCaption(int column, const QString &caption);
    bool columnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    bool columnLocked(int column) const;
    void setColumnLocked(int column, bool locked);
    GridColumnStyle columnStyle(int column) const;
    void setColumnStyle(int column, GridColumnStyle style);
    GridDropDown *columnDropDown(int column) const;
    void setColumnDropDown(int column, GridDropDown *dropDown);

    // Filling by code; no events.
    void setFieldSeparator(const QString &separator) { m_separator = separator; }
    QString fieldSeparator() const { return m_separator; }
    // One row from a line split at the field separator (surplus stays in the last cell). A value
    // holding the separator spreads over cells: fill with addRow where values come from data.
    void addItem(const QString &line);
    // One row from its values, never split.
    void addRow(const QStringList &values);
    void removeItem(int row);
    void removeAll();
    int rows() const { return m_model->rows(); }
    void setRedraw(bool on);
    bool redraw() const { return m_redraw; }
    DataMode dataMode() const { return m_dataMode; }
    void setDataMode(DataMode mode) { m_dataMode = mode; }

    QString cellText(int row, int column) const { return m_model->cell(row, column); }
    QString cellText(int row, const QString &column) const { return cellText(row, columnIndex(column)); }
    void setCellText(int row, int column, const QString &text);
    QStringList rowValues(int row) const { return m_model->rowValues(row); }

    // The active cell. The add-row has the index rows(). Moves by code raise the same events as
    // the user's moves and answer false when a handler refused.
    int row() const;
    int col() const;
    bool isAddRow() const { return m_model->isAddRow(row()); }
    bool setCurrentCell(int row, int column);
    bool setRow(int row) { return setCurrentCell(row, qMax(col(), firstVisibleColumn())); }
    bool setCol(int column) { return setCurrentCell(row(), column); }
    bool moveFirst() { return rows() > 0 && setRow(0); }
    bool moveLast() { return rows() > 0 && setRow(rows() - 1); }
    bool moveNext();
    bool movePrevious() { return row() > 0 && setRow(row() - 1); }
    QString activeText() const { return cellText(row(), col()); }
    // Writes the active cell as if typed (or picked from its drop-down): starts the row edit,
    // raises change(). Nothing happens on a locked cell or an unchanged text.
    void setActiveText(const QString &text);

    // The pending row edit.
    bool isRowEditing() const { return m_rowEditing; }
    int editingRow() const { return m_rowEditing ? m_editRow.row() : -1; }
    QStringList rowBeforeEdit() const { return m_rowBackup; }
    // Ends the pending edit of the current row as leaving it would; false when a handler refused
    // (the edit stays pending), true when there was nothing to commit or it was accepted.
    bool commitRow();
    // Drops the pending edit; the row shows its values from before the edit again.
    void cancelRowEdit();

    // Deletes rows. beforeDelete sees the rows in deletingRows(), as stored: a pending edit is
    // taken out of its row while the handlers run and comes back when the delete is refused
    // (false), the cell editor open again on it; a delete that goes through drops it.
    bool deleteRows(QList<int> rows);
    // The rows selected through their row headers, else the current row.
    bool deleteSelectedRows();
    QList<int> deletingRows() const { return m_deleting; }
    // Asked when no beforeDelete handler took over the question (dispPromptMsg still true);
    // without one the rows go without a question.
    void setDeletePrompt(std::function<bool(int rowCount)> prompt) { m_deletePrompt = std::move(prompt); }

    // Permissions and look.
    bool allowAddNew() const { return m_model->hasAddRow(); }
    void setAllowAddNew(bool on);
    bool allowDelete() const { return m_allowDelete; }
    void setAllowDelete(bool on) { m_allowDelete = on; }
    bool allowUpdate() const { return m_model->updatable(); }
    void setAllowUpdate(bool on);
    QColor foreColor() const;
    void setForeColor(const QColor &color);
    // Fixed: columns cannot be moved nor rows sized by the user. Column widths stay the user's to
    // drag in either case: a text the fit could not foresee must not stay cut.
    void setLayoutFixed(bool fixed);
    bool layoutFixed() const { return m_layoutFixed; }

    // Opens the drop-down of the active column under the active cell; false when it has none.
    bool dropDownActiveCell();
    // The button at the right end of the active cell of a column with a drop-down: a click on it
    // opens the list as F4 does. Hidden while the active cell has no list to open.
    QAbstractButton *dropDownButton() const;

    // The context menu of a row (its header or its cells) with "Zeile löschen": the rows selected
    // through their headers when the click is on one of them, else the clicked row, which the
    // click made current as a left click would (a refused move opens no menu). The delete is
    // deleteRows, as the Delete key's. Null until first opened; none while deleting is not allowed.

    // Key seam (see above).
    void addKeyFilter(QObject *filter);
    void removeKeyFilter(QObject *filter);
    QWidget *cellEditor() const;

    EditGridModel *gridModel() const { return m_model; }

    // Column widths by caption, samples and rows (GridColumnFit); fitColumns() after a load.
    GridColumnFit &columnFit() const { return *m_fit; }
    void fitColumns() { m_fit->fit(); }
    // Where a check-box cell draws its box: centred in the cell, under its caption.
    QRect checkBoxRect(int row, int column) const;

signals:
    void initColumnProps();
    void beforeRowColChange(int newRow, int newCol, GridCancel *args);
    void rowColChange(int lastRow, int lastCol);
    void rowEditStarted(int row);
    void change();
    void beforeColUpdate(int column, const QString &oldValue, GridCancel *args);
    void afterColUpdate(int column);
    void beforeUpdate(GridCancel *args);
    void afterInsert();
    void afterUpdate();
    void beforeDelete(GridDeleteArgs *args);
    void afterDelete();
    void headClick(int column);
    void btnClick(int column);
    void gotFocus();
    void lostFocus();

protected:
    void updateGeometries() override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class EditGridDelegate;
    friend class EditGridSelectionModel;

    bool requestMove(const QModelIndex &index, int command);
    bool finishCellEdit();
    bool userEdit(int row, int column, const QString &text);
    void editorCreated(QLineEdit *editor);
    bool editorEvent(QEvent *event);
    bool offerKey(QEvent *event);
    void escape();
    void closeCellEditor();
    void clearEditState();
    // A pending row edit set aside while a delete is asked for.
    struct PendingEdit
    {
        QPersistentModelIndex row; // invalid: there was none
        QStringList typed;
        QStringList backup;
        int cellColumn = -1;
        QString cellOld;
        bool editorOpen = false;
        int cursor = 0;
    };
    PendingEdit takePendingEdit();
    void restorePendingEdit(const PendingEdit &pending);
    void focusMoved(QWidget *from, QWidget *to);
    void rowHeaderMenu(const QPoint &pos);
    void showRowMenu(const QList<int> &rows, const QPoint &globalPos);
    QList<int> headerSelectedRows() const;
    bool ownsWidget(QWidget *widget) const;
    int firstVisibleColumn() const;
    EditGridModel::Column &column(int index) { return m_model->column(index); }

    EditGridModel *m_model;
    GridColumnFit *m_fit = nullptr;
    QString m_separator = QStringLiteral("\t");
    bool m_redraw = true;
    DataMode m_dataMode = DataModeAddItem;
    bool m_allowDelete = true;
    bool m_layoutFixed = false;
    QList<QPointer<GridDropDown>> m_dropDowns;
    GridDropButton *m_dropButton = nullptr;
    QMenu *m_rowMenu = nullptr;
    QAction *m_deleteRowAction = nullptr;
    QList<QPersistentModelIndex> m_menuRows;

    bool m_internalMove = false;
    bool m_moving = false;
    bool m_moveRefused = false; // within one mouse press
    bool m_rowEditing = false;
    QPersistentModelIndex m_editRow;
    QStringList m_rowBackup;
    bool m_cellEditing = false;
    int m_cellColumn = -1;
    QString m_cellOld;
    QList<int> m_deleting;
    std::function<bool(int)> m_deletePrompt;

    QPointer<QLineEdit> m_editor;
    QList<QPointer<QObject>> m_keyFilters;
    QEvent *m_keyInFlight = nullptr; // a grid key being handled, possibly passed on to a new editor
    bool m_focusInside = false;
};
