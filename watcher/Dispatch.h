#pragma once

#include <QDateTime>
#include <QString>

class SmsComponent;
class TcpClient;

// The dispatch of pending message events to the person on duty (module modSVFunctionsa).
//
// SVMain calls GetSMTPParameter once at load and SendMessages at every tick of its
// ovtMeldungenSenden timer, skipping a tick while the previous dispatch still waits (SMTP
// session, a dialog): a nested dispatch would pick up the same pending events again.

// Opens grsSMTP on gcnWatcher: the SMTP settings, kept for the program's life.
void GetSMTPParameter();

// Works through every pending event in ascending ID: with nobody on duty it is marked 999 on
// all channels; otherwise the SMS of every pending event are queued through SMSSender first, and
// then the e-mails sent through WinSock, as the person's flags, the SMTP settings and the
// event's statuses decide. The outcome of each channel is written as soon as it is known. An outcome the database refused to
// take (locked past the busy timeout) is written again at the start of the next tick, and its
// channel is not sent again meanwhile.
void SendMessages(TcpClient &WinSock, SmsComponent &SMSSender);

// The roster slot a moment falls in, as the roster stores it: "HH:00" up to minute 29,
// "HH:30" from minute 30 on.
QString DutySlot(const QTime &time);

// Where the dispatch takes "now" from; QDateTime::currentDateTime unless a test sets its own.
using DispatchClock = QDateTime (*)();
void setDispatchClock(DispatchClock clock); // nullptr: the system clock again
QDateTime dispatchNow();
