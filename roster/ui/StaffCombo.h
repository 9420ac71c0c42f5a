#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// A person combo of the staff swap: rows of named columns, typed text completed to the first
// row whose first column begins with it (case ignored). What the swap needs of it, so the
// combo behind it can be exchanged.
class StaffCombo
{
public:
    virtual ~StaffCombo() = default;

    virtual QWidget *widget() = 0;
    virtual void removeAll() = 0;
    virtual void addRow(const QStringList &fields) = 0;
    // The row of the person the combo shows now, found again from its text (the chosen row
    // when the text is that row's name); -1 when the text is no listed name.
    virtual int row() const = 0;
    virtual QString columnText(int row, const QString &column) const = 0;
    virtual int rowCount() const = 0;
};
