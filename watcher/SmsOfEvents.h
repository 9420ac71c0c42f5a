#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

class SmsComponent;

// Which event each SMS still waiting for its outcome was queued for. An unconfirmed SMS is
// queued again at every dispatch under a new index and SMSID keeps only the latest, so a report
// of an earlier one would find no event by SMSID; it is placed through this list instead. The
// component keeps each message's event with it in SMS.state (its reference), and the list is
// rebuilt from there at start.
namespace SmsOfEvents {

// The list as the component's waiting messages give it (at start); the component is the one
// the calls below speak of, while it exists. A message leaves the list with its outcome
// (reported), its withdrawal or the component's messageForgotten, so the list holds no more than
// the component's waiting messages and the outcomes being handled.
void load(SmsComponent &component);
// A message queued for the event: remembered here and by the component.
void queued(int index, qlonglong eventId);
std::optional<qlonglong> eventOf(int index);
// The message's outcome was taken: it no longer waits.
void reported(int index);
// True when the daemon has sent one of the event's waiting messages, not reported yet, and no
// failure of any of its messages came: a report may still confirm it.
bool mayStillBeDelivered(qlonglong eventId);
// The event's latest message, when it still lies untaken in Outgoing.
std::optional<int> untakenOf(qlonglong eventId);
// Takes the message back from Outgoing unless the daemon has begun to take it; true when gone.
bool withdraw(int index);
// The event's SMS has its outcome: what still lies untaken for it in Outgoing is withdrawn, so
// the daemon never sends an alarm that is over. The latest few messages the daemon took keep their
// place here for a while (SmsComponent::release), so that a late report still finds the event.
void ended(qlonglong eventId);
// The events that have messages waiting or failures remembered.
QList<qlonglong> events();

}
