// The entry points hosts look up by name after loading the library.
#include "ClassRegistry.h"
#include "ComTypes.h"
#include "OvTimerFactory.h"
#include "OvTimerInterface.h"
#include "ServerLifetime.h"

// C linkage keeps the names unmangled, so a host can look them up as written; default visibility
// exports them even when the library is built with hidden symbols.
#define OVTIMER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Registering and unregistering both build their entry here, so the two work with the same
// identifiers. The address of this function serves to find the file of the library it was loaded
// from.
ClassRegistry::ServerEntry serverEntry()
{
    ClassRegistry::ServerEntry entry;
    entry.classId = QLatin1String(OvTimerIds::classId);
    entry.className = QLatin1String(OvTimerIds::className);
    entry.progId = QLatin1String(OvTimerIds::progId);
    entry.threadingModel = QStringLiteral("Apartment");
    entry.typeLibId = QLatin1String(OvTimerIds::typeLibId);
    entry.typeLibName = QLatin1String(OvTimerIds::typeLibName);
    entry.typeLibVersion = QLatin1String(OvTimerIds::typeLibVersion);
    entry.typeLibHelpString = QLatin1String(OvTimerIds::typeLibHelpString);
    entry.typeLibLocale = QLatin1String(OvTimerIds::typeLibLocale);
    entry.control = true;
    entry.interfaces = {{QLatin1String(OvTimerIds::interfaceId), QLatin1String(OvTimerIds::interfaceName)},
                        {QLatin1String(OvTimerIds::eventInterfaceId), QLatin1String(OvTimerIds::eventInterfaceName)}};
    // The registry is written beside this library, in the program folder.
    entry.libraryPath = ClassRegistry::modulePath(reinterpret_cast<const void *>(&serverEntry));
    return entry;
}

}

// No exception may cross the C boundary into the host, so whatever goes wrong, also while the
// entry is built, is answered with one code and the cause is not passed on.
OVTIMER_EXPORT Com::HResult DllRegisterServer()
{
    try {
        ClassRegistry::registerServer(serverEntry());
        return Com::Ok;
    } catch (...) {
        return Com::ClassRegistrationFailed;
    }
}

OVTIMER_EXPORT Com::HResult DllUnregisterServer()
{
    try {
        ClassRegistry::unregisterServer(serverEntry());
        return Com::Ok;
    } catch (...) {
        return Com::ClassRegistrationFailed;
    }
}

// Hands out a factory for the one class served here. The reference from `new` is dropped after the
// query: on success the host holds the only one left, otherwise the factory is destroyed at once
// and `out` stays null.
OVTIMER_EXPORT Com::HResult DllGetClassObject(const char *classId, const char *interfaceId, void **out)
{
    if (!out)
        return Com::NullPointer;
    *out = nullptr;
    if (!Com::sameId(classId, OvTimerIds::classId))
        return Com::ClassNotAvailable;
    OvTimerFactory *factory = nullptr;
    try {
        factory = new OvTimerFactory;
    } catch (...) {
        return Com::Failed;
    }
    const Com::HResult hr = factory->queryInterface(interfaceId, out);
    factory->release();
    return hr;
}

// Factories count as objects too, so a host that still keeps one gets False even when no control
// is left.
OVTIMER_EXPORT Com::HResult DllCanUnloadNow()
{
    return ServerLifetime::canUnload() ? Com::Ok : Com::False;
}
