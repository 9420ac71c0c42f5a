#pragma once

#include <QWidget>

class DataGrid;
class DbConnection;
class QFrame;
class QPushButton;
class QTimer;
class Recordset;

// The event-log window: every message event, newest first, read afresh every 15 seconds while
// the window is open. A child window of the main window.
class frmError : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = 15000;

    explicit frmError(QWidget *parent = nullptr);
    ~frmError() override;

    DataGrid *grdMess() const { return m_grdMess; }
    QFrame *fraGov() const { return m_fraGov; }
    QPushButton *cmdClose() const { return m_cmdClose; }
    QTimer *tmrErrorRefresh() const { return m_tmrErrorRefresh; }

    void Form_Load();
    void tmrErrorRefresh_Timer();
    void cmdClose_Click();
    void Form_Unload(qint16 &Cancel);
    void FillErrorGrid(Recordset &recData, DataGrid &grdError);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Reads the whole list first, so a read that fails leaves the grid as it was.
    Recordset readEvents();

    QFrame *m_fraGov;
    DataGrid *m_grdMess;
    QPushButton *m_cmdClose;
    QTimer *m_tmrErrorRefresh;
    bool m_refreshing = false;
    bool m_unloaded = false;
};

// The window's connection, open while the window is loaded.
DbConnection &gcnError();
