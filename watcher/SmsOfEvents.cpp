#include "SmsOfEvents.h"

#include "SmsComponent.h"

#include <QHash>
#include <QPointer>

namespace {

QHash<int, qlonglong> &eventByIndex()
{
    static QHash<int, qlonglong> map;
    return map;
}

QPointer<SmsComponent> &component()
{
    static QPointer<SmsComponent> theComponent;
    return theComponent;
}

}

namespace SmsOfEvents {

void load(SmsComponent &sender)
{
    component() = &sender;
    auto &map = eventByIndex();
    map.clear();
    const QHash<int, QString> references = sender.pendingReferences();
    for (auto it = references.cbegin(); it != references.cend(); ++it) {
        bool ok = false;
        const qlonglong id = it.value().toLongLong(&ok);
        if (ok)
            map.insert(it.key(), id);
    }
}

void queued(int index, qlonglong eventId)
{
    eventByIndex().insert(index, eventId);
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
    eventByIndex().remove(index);
}

bool mayStillBeDelivered(qlonglong eventId)
{
    if (!component() || component()->anyFailed(QString::number(eventId)))
        return false;
    const auto &map = eventByIndex();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == eventId && component()->isSent(it.key()))
            return true;
    }
    return false;
}

std::optional<int> untakenOf(qlonglong eventId)
{
    // Only the latest can still lie there: each one queued after it was taken or replaced it.
    std::optional<int> latest;
    const auto &map = eventByIndex();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == eventId && (!latest || it.key() > *latest))
            latest = it.key();
    }
    if (latest && component() && component()->isUntaken(*latest))
        return latest;
    return std::nullopt;
}

bool withdraw(int index)
{
    if (!component() || !component()->withdraw(index))
        return false;
    eventByIndex().remove(index);
    return true;
}

void ended(qlonglong eventId)
{
    if (!component())
        return;
    component()->release(QString::number(eventId));
    // What the component no longer holds was withdrawn.
    const QHash<int, QString> still = component()->pendingReferences();
    auto &map = eventByIndex();
    for (auto it = map.begin(); it != map.end();) {
        if (it.value() == eventId && !still.contains(it.key()))
            it = map.erase(it);
        else
            ++it;
    }
}

QList<qlonglong> events()
{
    QList<qlonglong> ids;
    const auto &map = eventByIndex();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!ids.contains(it.value()))
            ids << it.value();
    }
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
