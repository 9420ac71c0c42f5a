/*
 * Wraps a control object obtained through ComHost as a Qt object. Property calls go down through
 * its interface, and a failed answer code becomes an exception here. Events come back through the
 * receiver registered in the constructor and leave as signals.
 */
#include "TimerControl.h"

#include "ComHost.h"

namespace {
const QString source = QStringLiteral("ovTimer");
}

TimerControl::TimerControl(QObject *parent)
    : TimerControl(QLatin1String(OvTimerIds::progId), parent)
{
}

TimerControl::TimerControl(const QString &progIdOrClassId, QObject *parent)
    : QObject(parent)
    , m_control(ComHost::create<IOvTimer>(progIdOrClassId, OvTimerIds::interfaceId))
{
    m_control->advise(this);
}

TimerControl::~TimerControl()
{
    // The control may outlive this object when something else holds a reference to it. It keeps a
    // plain pointer to its receiver, so without this its next event would reach a destroyed
    // object.
    m_control->advise(nullptr);
}

qint32 TimerControl::seconds() const
{
    std::int32_t value = 0;
    ComHost::throwIfFailed(m_control->getSeconds(&value), source);
    return value;
}

void TimerControl::setSeconds(qint32 value)
{
    ComHost::throwIfFailed(m_control->putSeconds(value), source);
}

bool TimerControl::enabled() const
{
    bool value = false;
    ComHost::throwIfFailed(m_control->getEnabled(&value), source);
    return value;
}

void TimerControl::setEnabled(bool value)
{
    ComHost::throwIfFailed(m_control->putEnabled(value), source);
}

void TimerControl::initProperties()
{
    ComHost::throwIfFailed(m_control->initProperties(), source);
}

void TimerControl::readProperties(const ComPropertyBag &bag)
{
    ComHost::throwIfFailed(m_control->readProperties(&bag), source);
}

void TimerControl::writeProperties(ComPropertyBag &bag) const
{
    ComHost::throwIfFailed(m_control->writeProperties(&bag), source);
}

void TimerControl::onTimer()
{
    // A receiver may delete this object; nothing of it is touched after the signal.
    emit OnTimer();
}

void TimerControl::onPropertyChanged(const char *name)
{
    // The conversion makes a QString of its own, so receivers do not depend on how long `name`
    // lives.
    emit propertyChanged(QLatin1String(name));
}
