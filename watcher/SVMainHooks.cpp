// The work of the watcher that other modules carry out through SVMain's controls. Each body
// here is the place where that module's procedure is called; the connections to the controls
// and the guards against re-entry stay as they are.

#include "SVMain.h"

#include "Dispatch.h"
#include "Procedure.h"
#include "ReentryGuard.h"
#include "TriggerCheck.h"
#include "modSVFunctionsa.h"

// Form_Load, after the connection is open: the trigger table with every trigger's first value
// (ReadMessages, MakeMessageRecordset, InitializeMessageEvents, in this order).
void SVMain::loadTriggerTable()
{
    ReadMessages();
    MakeMessageRecordset();
    InitializeMessageEvents();
}

// Form_Load, after the work timers are enabled: GetSMTPParameter (grsSMTP, kept open).
void SVMain::openSmtpParameter()
{
    GetSMTPParameter();
}

// Every Fehlerintervall seconds: the trigger checks.
void SVMain::ovtCheckEvents_OnTimer()
{
    CheckEvents(); // records its own entry and skips a tick while the previous one runs
}

// Every Meldungsintervall seconds: the dispatch of pending events.
void SVMain::ovtMeldungenSenden_OnTimer()
{
    const ReentryGuard guard(m_sendingMessages);
    // The previous dispatch still runs. Waiting for a mail server it must not hold back the SMS
    // of the events raised meanwhile; anywhere else the tick is skipped.
    const bool smsOnly = !guard.entered();
    if (smsOnly && !MailPassWaiting())
        return;
    Procedure proc("[SVMain] Private Sub ovtMeldungenSenden_OnTimer()");
    proc.run([&] {
        if (smsOnly)
            SendPendingSms(*m_mmSMSTool);
        else
            SendMessages(*m_Winsock1, *m_mmSMSTool);
    });
}

