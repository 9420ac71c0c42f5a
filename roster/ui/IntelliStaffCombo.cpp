/*
 * Adapts DataCombo to the StaffCombo interface; the column names are kept here because the base
 * addresses columns by number.
 */
#include "IntelliStaffCombo.h"

IntelliStaffCombo::IntelliStaffCombo(const QStringList &columns, QWidget *parent)
    : DataCombo(parent), m_columns(columns)
{
    setColumns(columns);
}

void IntelliStaffCombo::removeAll()
{
    removeAllRows();
    // Removing the rows leaves the text as it was, so the entry is cleared separately.
    setText(QString());
    setRow(-1);
}

void IntelliStaffCombo::addRow(const QStringList &fields)
{
    DataCombo::addRow(fields);
}

int IntelliStaffCombo::row() const
{
    return shownRow();
}

QString IntelliStaffCombo::columnText(int row, const QString &column) const
{
    // An unknown column name gives -1 and so an empty text.
    const int c = int(m_columns.indexOf(column));
    if (row < 0 || row >= rows() || c < 0)
        return QString();
    return DataCombo::columnText(row, c);
}

int IntelliStaffCombo::rowCount() const
{
    return rows();
}
