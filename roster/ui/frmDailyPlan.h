#pragma once

#include "DbConnection.h"

#include <QDate>
#include <QWidget>

class QPushButton;
class SheetGrid;

// Today's roster, read-only: one row per role (Bediener, Elektriker, Schlosser), one column
// per half-hour slot, each person's number in the role's colour. An MDI child of the
// administration program; it reads once, on its own connection, when it loads.
class frmDailyPlan : public QWidget
{
    Q_OBJECT

public:
    // `day` is today unless a caller names another.
    explicit frmDailyPlan(const QString &connectionString, QWidget *parent = nullptr,
                          const QDate &day = QDate::currentDate());
    ~frmDailyPlan() override;

    SheetGrid &grid() const { return *grdPlan; }
    bool connectionOpen() const { return gcnDailyPlan.isOpen(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void cmdSave_Click();

    QString m_connectionString;
    QDate m_day;
    bool m_unloaded = false;
    DbConnection gcnDailyPlan;
    QPushButton *cmdSave = nullptr;
    SheetGrid *grdPlan = nullptr;
};
