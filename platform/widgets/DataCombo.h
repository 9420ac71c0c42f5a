#pragma once

#include <QColor>
#include <QComboBox>
#include <QStringList>

class KeyHook;
class QStandardItemModel;

// An editable combo with a multi-column list in the role of the data combo. The entry column
// (0 unless set) holds a row's entry text: the text the edit field shows for the row. The combo keeps its own current row (`Row`, -1 when none), which the
// type-ahead moves without touching the shown text; picking a row from the list or with the
// arrow keys moves it too (and shows that row's text). Qt's inline completer and insert-on-Enter are off: completion and
// inserting entries belong to the type-ahead classes on top. Key and focus events come from
// keyHook().
class DataCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit DataCombo(QWidget *parent = nullptr);

    KeyHook *keyHook() const { return m_hook; }

    // List columns: captions in the list's header. One column until set.
    void setColumns(const QStringList &captions);
    int columns() const;
    // The column whose text is a row's entry (shown in the edit field, matched by type-ahead).
    void setEntryColumn(int column);
    int entryColumn() const { return modelColumn(); }
    QString entryText(int row) const { return columnText(row, entryColumn()); }
    // Appends a row (missing columns stay empty); the shown text stays as it is.
    void addRow(const QStringList &values);
    void addRow(const QString &entry);
    // Removes the row; the shown text stays as it is.
    void removeRow(int row);
    void removeAllRows();
    int rows() const { return count(); }
    QString columnText(int row, int column) const;

    // The current row, -1 when none; the list marks it. Setting it leaves the text alone.
    int Row() const { return m_row; }
    void setRow(int row);
    // Column `column` of the current row; "" when there is none.
    QString columnValue(int column) const;
    // The row the edit field names now: the current row when its entry is the shown text,
    // else the first row whose entry equals it exactly; -1 when no entry does. Text that
    // arrives without keys (paste, drop, the accessibility interface) moves no current row,
    // so whoever uses the choice asks this rather than Row().
    int shownRow() const;

    QString Text() const;
    void setText(const QString &text);
    // Caret (start of the selection) and selection length in the edit field. Setting SelStart
    // removes the selection; SelLength selects from SelStart on.
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);

    QColor BackColor() const;
    void setBackColor(const QColor &color);

    // No entry marked in the list (Row -1); the edit field keeps its text and selection.
    void clearListSelection();

    // The list is at least as wide as all its columns, so none is cut off.
    void showPopup() override;

private:
    template <typename Change>
    void keepingEditText(Change &&change);

    QStandardItemModel *m_model;
    KeyHook *m_hook;
    int m_row = -1;
};
