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
    // The chosen row; -1 when nothing is chosen or the text names no row.
    virtual int row() const = 0;
    virtual QString columnText(int row, const QString &column) const = 0;
    virtual int rowCount() const = 0;
};
