#pragma once

#include <QWidget>

class EditGrid;
class GridDropDown;
class QFrame;
class QLabel;
class QPushButton;
class clsSSOleDBIntelliGridDropDown;
struct GridCancel;

// The editor of the message definitions: one row per definition, source and action chosen by
// name, the hidden ids looked up from the names. A child window of the main window.
class frmMess : public QWidget
{
    Q_OBJECT

public:
    explicit frmMess(QWidget *parent = nullptr);
    ~frmMess() override;

    EditGrid *grdMess() const { return m_grdMess; }
    GridDropDown *ddwQuelle() const { return m_ddwQuelle; }
    GridDropDown *ddwAktion() const { return m_ddwAktion; }
    QPushButton *cmdSave() const { return m_cmdSave; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QFrame *fraGov() const { return m_fraGov; }

    // False when the window could not be loaded (the error dialog has been shown).
    bool Form_Load();
    void cmdSave_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Unload();
    void grdMess_InitColumnProps();
    void grdMess_Change();
    void grdMess_BeforeColUpdate(int ColIndex, const QString &OldValue, GridCancel *Cancel);
    void grdMess_RowColChange(int LastRow, int LastCol);
    void grdMess_BeforeUpdate(GridCancel *Cancel);
    void grdMess_HeadClick(int ColIndex);
    void fillActions(const QString &sql, const QVariant &value);

    QLabel *m_lblMess;
    EditGrid *m_grdMess;
    GridDropDown *m_ddwQuelle;
    GridDropDown *m_ddwAktion;
    QFrame *m_fraGov;
    QPushButton *m_cmdSave;
    QPushButton *m_cmdCancel;
    clsSSOleDBIntelliGridDropDown *m_typeAheadQuelle;
    clsSSOleDBIntelliGridDropDown *m_typeAheadAktion;
    bool m_loaded = false;
};
