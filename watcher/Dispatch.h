#pragma once

#include <QDateTime>
#include <QString>

class SmsComponent;
class TcpClient;

// The dispatch of pending message events to the person on duty (module modSVFunctionsa).
//
// SVMain calls GetSMTPParameter once at load and SendMessages at every tick of its
// ovtMeldungenSenden timer. A tick that comes while the previous dispatch still runs never
// starts a second one (it would pick up the same pending events again): while that dispatch
// waits in its mail pass (an SMTP session, a box shown from it) the tick calls SendPendingSms
// instead, so a slow mail server holds back no SMS of a later event; in any other wait (a
// dialog of an SMS pass) the tick is skipped.

// How often an e-mail the server refuses for now (a 4xx reply, a connection refused or lost) is
// tried, the first try included; a last try refused so too ends it with -1.
constexpr int EMailTries = 10;
// The least time between two tries of such an e-mail, whatever "Meldungsintervall": the tries
// so span at least nine minutes, more than a greylisting relay usually holds a sender back.
constexpr int EMailRetrySeconds = 60;

// Opens grsSMTP on gcnWatcher: the SMTP settings, kept for the program's life. Called at load,
// it also forgets when e-mails were last tried.
void GetSMTPParameter();

// Works through every pending event in ascending ID, after the outcomes the SMS component finds
// now: with nobody on duty each channel still open is marked 999 (an outcome stays); otherwise
// the SMS of every pending event are queued through SMSSender first (at most one lies untaken in
// Outgoing per event), and then the e-mails sent through WinSock, as the person's flags, the
// SMTP settings and the event's statuses decide; "not wanted" and "no SMTP data" replace no
// outcome either. An e-mail refused for now stays pending, StatusEMail counting its tries, and
// goes again at the first tick EMailRetrySeconds after its last try. The outcome of each channel is written as soon as it
// is known. An outcome the database refused to take (locked past the busy timeout) is written
// again at the start of the next tick, and its channel is not sent again meanwhile.
void SendMessages(TcpClient &WinSock, SmsComponent &SMSSender);

// At start: the events whose SMS ended while their messages still waited (the program stopped
// in between) get what still lies untaken for them in Outgoing withdrawn.
void WithdrawSmsOfEndedEvents();

// True while a dispatch is in its mail pass and no SMS pass runs.
bool MailPassWaiting();

// The SMS part of SendMessages alone, for a tick that comes while a dispatch is in its mail
// pass: the same outcomes left over, the same person, every pending event's SMS decided and
// written once. With nobody on duty the events the mail pass is still to send are left to it
// (it sends them to the person on duty when it began) and the next tick marks them; the others
// get 999 now. E-mails of events that were not in the mail pass go out at the next full tick,
// in ascending ID. Does nothing while another SMS pass runs.
void SendPendingSms(SmsComponent &SMSSender);

// The roster slot a moment falls in, as the roster stores it: "HH:00" up to minute 29,
// "HH:30" from minute 30 on.
QString DutySlot(const QTime &time);

// Where the dispatch takes "now" from; QDateTime::currentDateTime unless a test sets its own.
using DispatchClock = QDateTime (*)();
void setDispatchClock(DispatchClock clock); // nullptr: the system clock again
QDateTime dispatchNow();
