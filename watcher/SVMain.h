#pragma once

#include <QDateTime>
#include <QWidget>

#include "DbConnection.h"

#include <functional>
#include <optional>

class DataGrid;
class QLabel;
class QPushButton;
class Recordset;
class SmsComponent;
class TcpClient;
class TimerControl;
class TrayIcon;
class URLLink;

// The watcher's only window: the event log, the exit button, the hyperlink, the tray icon, and
// the controls through which all its work happens (three ovTimer controls, the SMS component,
// the TCP client of the mail session). It ends the program when it unloads.
//
// Work handlers of other modules hook in here (SVMainHooks.cpp): the trigger table at load
// (loadTriggerTable), the SMTP settings at load (openSmtpParameter), ovtCheckEvents_OnTimer and
// ovtMeldungenSenden_OnTimer. Each timer handler skips a tick while its previous run is still
// working; a dispatch tick that comes while the previous dispatch waits for a mail server
// queues the pending SMS alone (Dispatch.h).
class SVMain : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ErrorRefreshSeconds = 10;

    // Creates the controls; the ovTimer controls through the class registry of the program
    // folder. Throws RuntimeError (429) when the timer control is not registered.
    explicit SVMain(QWidget *parent = nullptr);
    ~SVMain() override;

    // The window while it exists, for the modules that send through its controls.
    static SVMain *instance();

    DataGrid *grdMess() const { return m_grdMess; }
    QPushButton *cmdExit() const { return m_cmdExit; }
    URLLink *URLLink1() const { return m_URLLink1; }
    TrayIcon *SysTray() const { return m_SysTray; }
    SmsComponent *mmSMSTool() const { return m_mmSMSTool; }
    TcpClient *Winsock1() const { return m_Winsock1; }
    TimerControl *ovtCheckEvents() const { return m_ovtCheckEvents; }
    TimerControl *ovtMeldungenSenden() const { return m_ovtMeldungenSenden; }
    TimerControl *ovtErrorRefresh() const { return m_ovtErrorRefresh; }

    // The caption Form_Load gives the window: title, version and company name.
    static QString windowCaption();

    void Form_Load();
    void Form_Resize();
    void SysTray_DblClick();
    void cmdExit_Click();
    void Form_Unload(qint16 &Cancel);
    void ovtErrorRefresh_OnTimer();
    bool FillErrorGrid(Recordset &recData, DataGrid &grdError);

    // The trigger checks and the dispatch. The SMS reports (SmsReport.h) and the mail session's
    // socket events (modEMail.h) are connected to their module procedures directly.
    void ovtCheckEvents_OnTimer();
    void ovtMeldungenSenden_OnTimer();

    // What unloading the window does last; by default the process ends at once. Tests put a
    // recorder in its place; an empty function restores the default.
    static void overrideProgramEndForTesting(std::function<void()> end);

    // Shown, the whole window lies on the screen's available area, its frame included.
    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void startSmsComponent();
    void reloadEventLog();
    void growToColumns();
    void loadTriggerTable();
    void openSmtpParameter();

    DataGrid *m_grdMess;
    QLabel *m_grdMessCaption;
    QPushButton *m_cmdExit;
    URLLink *m_URLLink1;
    TrayIcon *m_SysTray;
    SmsComponent *m_mmSMSTool;
    TcpClient *m_Winsock1;
    TimerControl *m_ovtCheckEvents = nullptr;
    TimerControl *m_ovtMeldungenSenden = nullptr;
    TimerControl *m_ovtErrorRefresh = nullptr;

    bool m_sendingMessages = false;
    bool m_refreshingErrors = false;
    // The database as the grid shows it; none while the grid may be incomplete.
    std::optional<DbConnection::ChangeStamp> m_shownStamp;
};
