/*
 * Creates timer controls for hosts and manages its own lifetime by counting references. A living
 * factory also counts as an object in ServerLifetime, so canUnload() answers no while a host holds
 * one.
 */
#include "OvTimerFactory.h"

#include "OvTimerObject.h"
#include "PreciseIntervalTimer.h"
#include "ServerLifetime.h"

#include <memory>

OvTimerFactory::OvTimerFactory()
{
    ServerLifetime::objectCreated();
}

OvTimerFactory::~OvTimerFactory()
{
    ServerLifetime::objectDestroyed();
}

Com::HResult OvTimerFactory::queryInterface(const char *interfaceId, void **out)
{
    if (!out)
        return Com::NullPointer;
    *out = nullptr;
    if (Com::sameId(interfaceId, Com::ClassFactoryInterfaceId) || Com::sameId(interfaceId, Com::ObjectInterfaceId)) {
        addRef();
        *out = static_cast<Com::ComClassFactory *>(this);
        return Com::Ok;
    }
    return Com::NoInterface;
}

unsigned long OvTimerFactory::addRef()
{
    return ++m_references;
}

unsigned long OvTimerFactory::release()
{
    // Kept in a local because the member is gone after the delete.
    const unsigned long left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

Com::HResult OvTimerFactory::createInstance(const char *interfaceId, void **out)
{
    if (!out)
        return Com::NullPointer;
    *out = nullptr;
    OvTimerObject *object = nullptr;
    try {
        object = new OvTimerObject(std::make_unique<PreciseIntervalTimer>());
    } catch (...) {
        return Com::Failed;
    }
    // The new object starts with one reference, held here. A successful query makes it 2 and the
    // release leaves the caller's 1; with an unknown interface it falls from 1 to 0 and the object
    // is destroyed.
    const Com::HResult hr = object->queryInterface(interfaceId, out);
    object->release();
    return hr;
}

Com::HResult OvTimerFactory::lockServer(bool lock)
{
    if (lock)
        ServerLifetime::lock();
    else
        ServerLifetime::unlock();
    return Com::Ok;
}
