#pragma once

#include "StaffCombo.h"

#include <QComboBox>

class QStandardItemModel;

// An editable combo with a drop-down table: typing completes inline to the first row whose
// first column begins with the typed text, case ignored.
class TypeAheadStaffCombo : public QComboBox, public StaffCombo
{
    Q_OBJECT

public:
    TypeAheadStaffCombo(const QStringList &columns, QWidget *parent = nullptr);

    QWidget *widget() override { return this; }
    void removeAll() override;
    void addRow(const QStringList &fields) override;
    int row() const override;
    QString columnText(int row, const QString &column) const override;
    int rowCount() const override;

private:
    void complete(const QString &typed);

    QStringList m_columns;
    QString m_lastTyped;
    QStandardItemModel *m_model;
};
