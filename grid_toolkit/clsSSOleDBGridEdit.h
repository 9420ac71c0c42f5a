#pragma once

#include "EditGrid.h"
#include "KeystrokeRules.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

struct GridCancel;
struct KeyAsciiArgs;

// The keystroke rules of the text-box filter (KeystrokeRules) on one column of an editable
// grid: allowed and forbidden characters, forced case, the replace table with its identifier
// rule (read on the active cell), and a list of allowed whole values. Bind the grid with Grid
// and name the column with Column; the class acts only on keys typed in that column and on
// moves out of its cells.
//
// The allowed values are checked on the cell being left, before the move: a text that is none
// of them keeps the cursor in that cell (with a beep) for correction. An add-row nobody typed
// in is never held. Enter is a character like any other here (a non-empty Include set
// swallows it with a beep); Backspace and Tab always pass.
class clsSSOleDBGridEdit : public QObject
{
    Q_OBJECT

public:
    explicit clsSSOleDBGridEdit(QObject *parent = nullptr);
    ~clsSSOleDBGridEdit() override;

    void Grid(EditGrid *I_grdGrid);
    EditGrid *grid() const { return M_grdGrid; }
    // The filtered column's index.
    void Column(qint32 I_lColumnNumber);
    qint32 column() const { return m_column; }
    void Include(const QString &I_strInclude);
    void Exclude(const QString &I_strExclude);
    // True clears Lowercase, and the other way round.
    void Uppercase(bool I_blnValue);
    void Lowercase(bool I_blnValue);
    // Appends an allowed whole value.
    void Add(const QString &I_strValue);
    void ReplaceMode(bool I_blnValue);
    void ReplaceIdentifier(const QString &I_strValue);
    // A replacement beyond the 16-bit key codes is an overflow error when it is typed.
    void AddReplaceEntry(qint32 I_lOriginalAsciiCode, qint32 I_lReplaceAsciiCode);
    void ClearReplaceEntries();
    void ClearEntries();

    const KeystrokeRules &rules() const { return m_rules; }
    QStringList entries() const { return m_entries; }

private:
    void M_grdGrid_KeyPress(KeyAsciiArgs *args);
    void M_grdGrid_BeforeRowColChange(int newRow, int newCol, GridCancel *args);
    void unbind();

    QPointer<EditGrid> M_grdGrid;
    qint32 m_column = 0;
    KeystrokeRules m_rules;
    QStringList m_entries;
};
