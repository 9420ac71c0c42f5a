/*
 * Puts a reference-counted interface around an OvTimer. Calls that may throw run through
 * guarded(), which turns exceptions into answer codes, and the timer's two handlers pass its
 * events to the one receiver set by advise().
 */
#include "OvTimerObject.h"

#include "RuntimeError.h"
#include "ServerLifetime.h"

namespace {

// Only the number of a RuntimeError goes into the answer; its description and source do not reach
// the host. Any other exception becomes Failed.
template <class Body>
Com::HResult guarded(Body body)
{
    try {
        body();
        return Com::Ok;
    } catch (const RuntimeError &e) {
        return Com::fromErrorNumber(e.number());
    } catch (...) {
        return Com::Failed;
    }
}

}

OvTimerObject::OvTimerObject(std::unique_ptr<IntervalTimer> timer1)
    : m_timer(std::move(timer1))
{
    ServerLifetime::objectCreated();
    // The receiver is looked up at each event, so a change made by advise() counts from the next
    // event on, and without a receiver the event is dropped.
    m_timer.setTimerHandler([this] {
        // The receiver may release the last reference; nothing of this object is used after.
        if (IOvTimerEvents *receiver = m_receiver)
            receiver->onTimer();
    });
    m_timer.setPropertyChangedHandler([this](const char *name) {
        if (IOvTimerEvents *receiver = m_receiver)
            receiver->onPropertyChanged(name);
    });
}

OvTimerObject::~OvTimerObject()
{
    ServerLifetime::objectDestroyed();
}

Com::HResult OvTimerObject::queryInterface(const char *interfaceId, void **out)
{
    if (!out)
        return Com::NullPointer;
    *out = nullptr;
    if (Com::sameId(interfaceId, OvTimerIds::interfaceId) || Com::sameId(interfaceId, Com::ObjectInterfaceId)) {
        addRef();
        *out = static_cast<IOvTimer *>(this);
        return Com::Ok;
    }
    return Com::NoInterface;
}

unsigned long OvTimerObject::addRef()
{
    return ++m_references;
}

unsigned long OvTimerObject::release()
{
    // The answer has to come from this copy, since the members no longer exist once the last
    // reference is gone.
    const unsigned long left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

Com::HResult OvTimerObject::getSeconds(std::int32_t *value)
{
    if (!value)
        return Com::NullPointer;
    *value = m_timer.seconds();
    return Com::Ok;
}

Com::HResult OvTimerObject::putSeconds(std::int32_t value)
{
    return guarded([&] { m_timer.setSeconds(value); });
}

Com::HResult OvTimerObject::getEnabled(bool *value)
{
    if (!value)
        return Com::NullPointer;
    *value = m_timer.enabled();
    return Com::Ok;
}

Com::HResult OvTimerObject::putEnabled(bool value)
{
    return guarded([&] { m_timer.setEnabled(value); });
}

Com::HResult OvTimerObject::advise(IOvTimerEvents *receiver)
{
    // Replaces the previous receiver and takes no ownership. A receiver has to pass nullptr here
    // before it is destroyed.
    m_receiver = receiver;
    return Com::Ok;
}

Com::HResult OvTimerObject::initProperties()
{
    return guarded([&] { m_timer.initProperties(); });
}

Com::HResult OvTimerObject::readProperties(const ComPropertyBag *bag)
{
    // Checked before the pointer is dereferenced: guarded() catches exceptions, and using a null
    // reference is not one.
    if (!bag)
        return Com::NullPointer;
    return guarded([&] { m_timer.readProperties(*bag); });
}

Com::HResult OvTimerObject::writeProperties(ComPropertyBag *bag)
{
    if (!bag)
        return Com::NullPointer;
    return guarded([&] { m_timer.writeProperties(*bag); });
}
