// The work of the watcher that other modules carry out through SVMain's controls. Each body
// here is the place where that module's procedure is called; the connections to the controls
// and the guards against re-entry stay as they are.

#include "SVMain.h"

#include "ReentryGuard.h"

// Form_Load, after the connection is open: the trigger table with every trigger's first value
// (ReadMessages, MakeMessageRecordset, InitializeMessageEvents, in this order).
void SVMain::loadTriggerTable()
{
}

// Form_Load, after the work timers are enabled: GetSMTPParameter (grsSMTP, kept open).
void SVMain::openSmtpParameter()
{
}

// Every Fehlerintervall seconds: the trigger checks.
void SVMain::ovtCheckEvents_OnTimer()
{
    const ReentryGuard guard(m_checkingEvents);
    if (!guard.entered())
        return;
}

// Every Meldungsintervall seconds: the dispatch of pending events.
void SVMain::ovtMeldungenSenden_OnTimer()
{
    const ReentryGuard guard(m_sendingMessages);
    if (!guard.entered())
        return;
}

// The SMS component's outcome of one message (delivery report).
void SVMain::mmSMSTool_MessageSent(int index, int status, int error, int attempts, int duration,
                                   const QDateTime &transmission)
{
    Q_UNUSED(index)
    Q_UNUSED(status)
    Q_UNUSED(error)
    Q_UNUSED(attempts)
    Q_UNUSED(duration)
    Q_UNUSED(transmission)
}

// Text from the mail server.
void SVMain::Winsock1_DataArrival(qint64 bytesTotal)
{
    Q_UNUSED(bytesTotal)
}

// A failure of the mail session's connection.
void SVMain::Winsock1_Error(int number, const QString &description)
{
    Q_UNUSED(number)
    Q_UNUSED(description)
}
