#pragma once

#include "DataCombo.h"
#include "StaffCombo.h"

// A data combo as a person combo of the staff swap; its type-ahead is the toolkit's
// clsSSOleDBIntelliCombo, which the dialog attaches.
class IntelliStaffCombo : public DataCombo, public StaffCombo
{
    Q_OBJECT

public:
    IntelliStaffCombo(const QStringList &columns, QWidget *parent = nullptr);

    QWidget *widget() override { return this; }
    void removeAll() override;
    void addRow(const QStringList &fields) override;
    int row() const override;
    QString columnText(int row, const QString &column) const override;
    int rowCount() const override;

private:
    QStringList m_columns;
};
