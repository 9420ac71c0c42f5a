#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class EditGrid;
class GridDropDown;
class QFrame;
class QLabel;
class QPushButton;
struct GridCancel;
struct GridDeleteArgs;

// The editor of the staff: number, name and address, telephone and SMS service, e-mail
// address, the two notification flags and the person's roster colour. A child window of the
// main window.
class frmStaff : public QWidget
{
    Q_OBJECT

public:
    explicit frmStaff(QWidget *parent = nullptr);
    ~frmStaff() override;

    EditGrid *grdStaff() const { return m_grdStaff; }
    GridDropDown *ddwSMS() const { return m_ddwSMS; }
    QPushButton *cmdSave() const { return m_cmdSave; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QFrame *fraGov() const { return m_fraGov; }

    // False when the window could not be loaded (the error dialog has been shown).
    bool Form_Load();
    void cmdSave_Click();
    void cmdCancel_Click();

    // The moment the roster warnings count future slots from; tests fix it.
    static void overrideNowForTesting(std::function<QDateTime()> now);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();
    void grdStaff_InitColumnProps();
    void grdStaff_AfterColUpdate(int ColIndex);
    void grdStaff_BeforeUpdate(GridCancel *Cancel);
    void grdStaff_BeforeDelete(GridDeleteArgs *args);
    void grdStaff_BtnClick(int ColIndex);
    // Warns when the person loaded under `number` still holds future roster slots.
    void warnRosterSlots(const QString &number, const QString &consequence);

    QLabel *m_lblStaff;
    EditGrid *m_grdStaff;
    GridDropDown *m_ddwSMS;
    QFrame *m_fraGov;
    QPushButton *m_cmdSave;
    QPushButton *m_cmdCancel;
    qint16 m_intServiceCount = 0;
    qint16 m_intService = 0;
    bool m_loaded = false;
};
