#pragma once

#include <QDateTime>

// The main window's handler of the SMS component's delivery reports: writes the outcome of a
// message into the events that carry its index in SMSID. Codes 1 and 3 (sent) mark them
// delivered; code 2 (failed attempt) ends the SMS with -1 once its counter reached
// gWahlWiederholung; every other code writes nothing. Wire it as
//   connect(mmSMSTool, &SmsComponent::messageSent, this, &mmSMSTool_MessageSent);
void mmSMSTool_MessageSent(qint32 lIndex, qint32 lStatus, qint32 lError, qint32 lAttempts, qint32 lDuration,
                           const QDateTime &Transmission);

// Writes the outcomes whose write the database refused (locked past the busy timeout), oldest
// first, until one fails again. Runs before every report and at the start of every dispatch,
// before the dispatch could queue an SMS again that was delivered meanwhile.
void retryUnwrittenReports();

// True while an outcome that ends the event's SMS waits to be written: the dispatch leaves the
// event alone meanwhile, as its row does not show the outcome yet.
bool ReportUnwrittenFor(qlonglong eventId);
