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

bool anySent(qlonglong eventId)
{
    if (!component())
        return false;
    const auto &map = eventByIndex();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == eventId && component()->isSent(it.key()))
            return true;
    }
    return false;
}

}
