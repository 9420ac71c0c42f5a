#pragma once

#include <QString>
#include <QVariant>

// One tick of the trigger checks: measures every trigger of grsTriggerState again, stores the new
// value and writes one Meldungsevent row per trigger that fired, in table order. All probe
// triggers of the tick are probed together first; their results are applied row by row as if
// probed one after another.
//
// SVMain wires it as the handler of its ovtCheckEvents timer:
//     connect(ovtCheckEvents, &TimerControl::OnTimer, this, [] { CheckEvents(); });
// CheckEvents makes SVMain's own entry record "[SVMain] Private Sub ovtCheckEvents_OnTimer()"
// and runs under SVMain's trap, so the window adds nothing around it.
//
// A tick that arrives while the previous one is still running (its error dialog or a message of
// SQLExecute lets timers run) is skipped: both would walk the same table. Whatever it would have
// seen, the next tick sees.
void CheckEvents();

// True while a tick is running.
bool CheckEventsRunning();

// Writes one event row for a fired trigger: the message text, the time stamp of now, an empty
// recipient, and `status` in Status, StatusSMS and StatusEMail (0 notify, 998 log only).
// Reports a failure through SQLExecute and returns false.
bool InsertMessageEvent(const QVariant &meldungstext, int status);
