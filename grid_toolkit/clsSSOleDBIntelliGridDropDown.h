#pragma once

#include "EditGrid.h"
#include "GridDropDown.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

struct GridCancel;
struct KeyAsciiArgs;
struct KeyCodeArgs;

// Type-ahead for the cells of an editable grid whose columns have a drop-down list: while the
// user types in such a cell, the text is completed to the first entry of the column's list
// that begins with it and the completed part is selected; Enter moves on to the next cell like
// Tab. Bind the grid with Grid and register the drop-downs with AddDropDown; a column whose
// drop-down is not registered is left alone (several instances may share one grid).
//
// With Insert on, Alt+Ins in such a cell starts insert mode: the cell turns red with its text
// selected and cannot be left (the focus returns to it) until Enter adds the typed text to the
// list, or Escape empties the cell. A text that already is an entry (in either letter case with
// IgnoreCase) is refused with a beep and the entry is written instead, as is an empty one.
//
// Matching and completion are the shared core of TypeAhead.h; a failed search leaves the
// drop-down on no row (-1).
class clsSSOleDBIntelliGridDropDown : public QObject
{
    Q_OBJECT

public:
    explicit clsSSOleDBIntelliGridDropDown(QObject *parent = nullptr);
    ~clsSSOleDBIntelliGridDropDown() override;

    // Binds the grid (its key and focus events arrive here) and ends insert mode.
    void Grid(EditGrid *I_grdGrid);
    EditGrid *Grid();
    // Registers the drop-down of one or more columns.
    void AddDropDown(GridDropDown *I_cboData);
    void Enabled(bool I_blnData);
    bool Enabled();
    void Insert(bool I_blnInsert);
    bool Insert();
    void IgnoreCase(bool I_blnIgnoreCase);
    bool IgnoreCase();

    // Whether insert mode is on (for windows and tests; the mark on the cell shows it too).
    bool isInsertActive() const { return m_isInsertActive; }
    // The colour that marks the cell in insert mode.
    static QColor insertColor() { return QColor(255, 0, 0); }

protected:
    // A cell editor that opens in insert mode (after a click or the focus closed the last one)
    // carries the mark too.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void M_grdGrid_KeyDown(KeyCodeArgs *args);
    void M_grdGrid_KeyPress(KeyAsciiArgs *args);
    void M_grdGrid_BeforeRowColChange(int newRow, int newCol, GridCancel *args);
    void M_grdGrid_LostFocus();
    // The registered drop-down of the active column, nullptr for none.
    GridDropDown *currentDropDown() const;
    bool SearchOn(const QString &text, int mode);
    bool InDropDown(const QString &text);
    void startInsert();
    void endInsert();
    void markCell(bool on);
    void unbind();

    QPointer<EditGrid> M_grdGrid;
    QList<QPointer<GridDropDown>> m_dropDowns;
    QPointer<GridDropDown> m_current;
    QColor m_savedBackColor;
    bool m_enabled = true;
    bool m_isInsertActive = false;
    bool m_insert = false;
    bool m_ignoreCase = false;
};
