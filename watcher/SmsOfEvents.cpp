/*
 * Keeps two maps that mirror each other, message index to event and event to its message indices,
 * so that a report finds its event and an event finds its messages without a search through all.
 * Apart from the clearing in load, both change only through remember and forget, which keep them
 * in step. The queries combine these maps with what the component says about each message, and
 * load has to set that component first.
 */
#include "SmsOfEvents.h"

#include "SmsComponent.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {

QHash<int, qlonglong> &eventByIndex()
{
    static QHash<int, qlonglong> map;
    return map;
}

// Each event's messages in ascending index: what an event asks costs its own messages only,
// whatever else waits.
QHash<qlonglong, QList<int>> &indicesOfEvent()
{
    static QHash<qlonglong, QList<int>> map;
    return map;
}

// Becomes null when the component is destroyed, so the calls below test it before use.
QPointer<SmsComponent> &component()
{
    static QPointer<SmsComponent> theComponent;
    return theComponent;
}

// An unknown index is ignored, so a message may be forgotten twice, by reported and by
// messageForgotten. Empty lists are erased because events() takes every key as an event with
// messages waiting.
void forget(int index)
{
    const auto it = eventByIndex().constFind(index);
    if (it == eventByIndex().cend())
        return;
    const auto list = indicesOfEvent().find(it.value());
    if (list != indicesOfEvent().end()) {
        list->removeOne(index);
        if (list->isEmpty())
            indicesOfEvent().erase(list);
    }
    eventByIndex().erase(it);
}

void remember(int index, qlonglong eventId)
{
    // An index used again for another event must first leave the old event's list.
    forget(index);
    eventByIndex().insert(index, eventId);
    QList<int> &list = indicesOfEvent()[eventId];
    // load reads a hash, which has no fixed order: 7 arriving after 5 and 9 still gives 5, 7, 9,
    // and last() stays the highest index.
    list.insert(std::lower_bound(list.begin(), list.end(), index), index);
}

}

namespace SmsOfEvents {

void load(SmsComponent &sender)
{
    if (component())
        QObject::disconnect(component(), &SmsComponent::messageForgotten, nullptr, nullptr);
    component() = &sender;
    eventByIndex().clear();
    indicesOfEvent().clear();
    QObject::connect(&sender, &SmsComponent::messageForgotten, &sender, &forget);
    const QHash<int, QString> references = sender.pendingReferences();
    for (auto it = references.cbegin(); it != references.cend(); ++it) {
        bool ok = false;
        const qlonglong id = it.value().toLongLong(&ok);
        if (ok)
            remember(it.key(), id);
    }
}

void queued(int index, qlonglong eventId)
{
    remember(index, eventId);
    if (component())
        component()->setReference(index, QString::number(eventId));
}

std::optional<qlonglong> eventOf(int index)
{
    const auto &map = eventByIndex();
    const auto it = map.constFind(index);
    if (it == map.cend())
        return std::nullopt;
    return it.value();
}

void reported(int index)
{
    forget(index);
}

bool mayStillBeDelivered(qlonglong eventId)
{
    // One failure outweighs any message already sent.
    if (!component() || component()->anyFailed(QString::number(eventId)))
        return false;
    const QList<int> indices = indicesOfEvent().value(eventId);
    return std::any_of(indices.cbegin(), indices.cend(), [](int index) { return component()->isSent(index); });
}

std::optional<int> untakenOf(qlonglong eventId)
{
    // Only the latest can still lie there: each one queued after it was taken or replaced it.
    const QList<int> indices = indicesOfEvent().value(eventId);
    if (!indices.isEmpty() && component() && component()->isUntaken(indices.last()))
        return indices.last();
    return std::nullopt;
}

bool withdraw(int index)
{
    // A message that could not be withdrawn keeps its event for the report still to come.
    if (!component() || !component()->withdraw(index))
        return false;
    forget(index);
    return true;
}

void ended(qlonglong eventId)
{
    // What it withdraws or forgets is announced (messageForgotten); what it keeps, and outcomes
    // of this poll still to be handled, keep their event.
    if (component())
        component()->release(QString::number(eventId));
}

QList<qlonglong> events()
{
    QList<qlonglong> ids = indicesOfEvent().keys();
    if (component()) {
        for (const QString &reference : component()->failedReferences()) {
            bool ok = false;
            const qlonglong id = reference.toLongLong(&ok);
            if (ok && !ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

}
