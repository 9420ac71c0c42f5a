#pragma once

#include "DbConnection.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class DataCombo;
class QLabel;
class clsSSOleDBIntelliCombo;
class QPushButton;
class StaffCombo;

// "Personal tauschen": hands every slot of one operator to another within a period. Opened by
// the month window, which it repaints after each swap; it stays loaded between openings and
// holds its own connection only while shown.
class frmPersonaltausch : public QDialog
{
    Q_OBJECT

public:
    frmPersonaltausch(const QString &connectionString, std::function<void()> refreshPlan, QWidget *parent = nullptr);
    ~frmPersonaltausch() override;

    // Fills the combos and shows the dialog modally for the period; 1 when it has closed.
    qint16 ChangePersonal(QDate &p_dtFrom, QDate &p_dtTo);

    void cmdChange_Click();
    void cmdCancel_Click();

    StaffCombo &cboPersonalAlt() const { return *m_alt; }
    StaffCombo &cboPersonalNeu() const { return *m_neu; }
    bool connectionOpen() const { return m_cn.isOpen(); }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void Form_Load();
    void closeConnection();

    QString m_connectionString;
    std::function<void()> m_refreshPlan;
    QDate m_from;
    QDate m_to;
    DbConnection m_cn;
    StaffCombo *m_alt = nullptr;
    DataCombo *m_altCombo = nullptr;
    DataCombo *m_neuCombo = nullptr;
    std::unique_ptr<clsSSOleDBIntelliCombo> m_typeAheadAlt;
    std::unique_ptr<clsSSOleDBIntelliCombo> m_typeAheadNeu;
    StaffCombo *m_neu = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdChange = nullptr;
    QLabel *lblVon = nullptr;
    QLabel *lblBis = nullptr;
};
