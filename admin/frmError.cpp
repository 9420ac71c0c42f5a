/*
 * Shows the event log in a grid and keeps it current. Form_Load opens the connection, fills the
 * grid once and starts a timer, whose ticks read and fill again. Form_Unload stops the timer and
 * closes the connection, reached either through closeEvent or, if that did not happen, through the
 * destructor.
 */
#include "frmError.h"

#include "AdminArt.h"
#include "ChildWindow.h"
#include "DataGrid.h"
#include "DbConnection.h"
#include "FillErrorGrid.h"
#include "Procedure.h"
#include "Recordset.h"
#include "ReentryGuard.h"
#include "UnloadOnClose.h"
#include "modAdminGlobal.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Created on first use and kept until the program ends; the windows of this class share it.
DbConnection &gcnError()
{
    static DbConnection connection;
    return connection;
}

// The timer gets its interval here but is not started, since no connection is open yet.
frmError::frmError(QWidget *parent)
    : QWidget(parent)
    , m_fraGov(new QFrame(this))
    , m_grdMess(new DataGrid(m_fraGov))
    , m_cmdClose(new QPushButton(QStringLiteral("Schließen"), this))
    , m_tmrErrorRefresh(new QTimer(this))
{
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(QStringLiteral("Fehlermeldungen anzeigen"));
    setWindowIcon(QIcon(AdminArt::toolbarImage(QStringLiteral("MeldungenAnzeigen"))));

    m_fraGov->setObjectName(QStringLiteral("fraGov"));
    m_fraGov->setFrameShape(QFrame::StyledPanel);
    EventLog::PrepareErrorGrid(*m_grdMess);
    m_grdMess->setAccessibleName(QStringLiteral("Meldungen"));
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_tmrErrorRefresh->setObjectName(QStringLiteral("tmrErrorRefresh"));
    m_tmrErrorRefresh->setInterval(RefreshMs);

    auto *frameLayout = new QVBoxLayout(m_fraGov);
    frameLayout->addWidget(m_grdMess);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fraGov, 1);
    layout->addLayout(buttons);

    connect(m_cmdClose, &QPushButton::clicked, this, &frmError::cmdClose_Click);
    connect(m_tmrErrorRefresh, &QTimer::timeout, this, &frmError::tmrErrorRefresh_Timer);
}

// m_unloaded tells whether the close event has already done the work.
frmError::~frmError()
{
    if (!m_unloaded) {
        qint16 cancel = 0;
        Form_Unload(cancel);
    }
}

Recordset frmError::readEvents()
{
    return gcnError().openRecordset(EventLog::query(), {}, Recordset::CursorType::Static);
}

void frmError::FillErrorGrid(Recordset &recData, DataGrid &grdError)
{
    EventLog::FillErrorGrid(recData, grdError, QStringLiteral("frmError"));
}

// The timer starts last, so an exception while opening or reading leaves it stopped.
void frmError::Form_Load()
{
    Procedure proc("[frmError] Private Sub Form_Load()");
    proc.run([&] {
        gcnError().open(gConnectionString);
        Recordset rs = readEvents();
        FillErrorGrid(rs, *m_grdMess);
        rs.close();
        m_tmrErrorRefresh->start();
    });
}

// A tick that arrives while an earlier one is still at work returns at once and is dropped, not
// queued.
void frmError::tmrErrorRefresh_Timer()
{
    const ReentryGuard guard(m_refreshing);
    if (!guard.entered())
        return;
    Procedure proc("[frmError] Private Sub tmrErrorRefresh_Timer()");
    proc.run([&] {
        Recordset rs = readEvents();
        FillErrorGrid(rs, *m_grdMess);
        rs.close();
    });
}

void frmError::cmdClose_Click()
{
    Procedure proc("[frmError] Private Sub cmdClose_Click()");
    proc.run([&] { closeChildWindow(this); });
}

void frmError::closeEvent(QCloseEvent *event)
{
    unloadOnClose(event, [this](qint16 &cancel) { Form_Unload(cancel); });
}

// The flag is set before the work, so the destructor does not repeat an unload that failed
// halfway. The timer stops before the connection closes; otherwise a tick could read from a closed
// connection. Cancel is left unchanged.
void frmError::Form_Unload(qint16 &Cancel)
{
    Procedure proc("[frmError] Private Sub Form_Unload(Cancel As Integer)", {{"Cancel", Cancel}});
    proc.run([&] {
        m_unloaded = true;
        m_tmrErrorRefresh->stop();
        gcnError().close();
    });
}
