/*
 * Creates control objects out of libraries loaded at run time. createInstance resolves the class
 * in the program folder's registry, loads the library, asks its exported entry point for a class
 * factory and lets the factory make the object. Loaded libraries sit in one table shared by the
 * whole process, guarded by a mutex. Failed answers and missing exports become RuntimeError on the
 * way out.
 */
#include "ComHost.h"

#include "ClassRegistry.h"
#include "ProgramFolder.h"
#include "RuntimeError.h"

#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

const QString source = QStringLiteral("ComHost");

QLibrary &loadedLibrary(const QString &path)
{
    // Owned for the life of the process: objects of a library may live until its very end.
    static QHash<QString, QLibrary *> libraries;
    static QMutex mutex;
    // Held during loading as well, so two threads asking for one path cannot both load it.
    const QMutexLocker locker(&mutex);
    // This inserts a null entry for a new path. If loading throws, the null stays and the next
    // call tries again.
    QLibrary *&library = libraries[path];
    if (!library) {
        auto loading = std::make_unique<QLibrary>(path);
        if (!loading->load()) {
            throw RuntimeError(ErrorNumber::CannotCreateObject,
                               QStringLiteral("Cannot load '") + path + QStringLiteral("': ")
                                   + loading->errorString(),
                               source);
        }
        // Ownership passes to the table only after a successful load; before that a throw frees
        // the object.
        library = loading.release();
    }
    return *library;
}

// Only the number crosses the library boundary, so the text is chosen anew here.
QString errorDescription(long number)
{
    switch (number) {
    case ErrorNumber::Overflow:
        return QStringLiteral("Overflow");
    case ErrorNumber::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case ErrorNumber::InvalidPropertyValue:
        return QStringLiteral("Invalid property value");
    case ErrorNumber::CannotCreateObject:
        return QStringLiteral("ActiveX component can't create object");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

}

void *ComHost::entryPoint(const QString &libraryPath, const char *name)
{
    QLibrary &library = loadedLibrary(libraryPath);
    // The pointer carries no type: the caller must cast it to the exact signature of that export.
    void *function = reinterpret_cast<void *>(library.resolve(name));
    if (!function) {
        throw RuntimeError(ErrorNumber::CannotCreateObject,
                           QStringLiteral("'") + libraryPath + QStringLiteral("' exports no ")
                               + QLatin1String(name),
                           source);
    }
    return function;
}

void *ComHost::createInstance(const QString &progIdOrClassId, const char *interfaceId)
{
    const ClassRegistry::Resolved resolved = ClassRegistry::resolve(ProgramFolder::path(), progIdOrClassId);
    const auto getClassObject = reinterpret_cast<Com::GetClassObjectFunction>(
        entryPoint(resolved.libraryPath, Com::GetClassObjectName));

    // Kept in a variable because the call below gets a pointer into its buffer.
    const QByteArray classId = resolved.classId.toLatin1();
    void *factoryOut = nullptr;
    Com::HResult hr = getClassObject(classId.constData(), Com::ClassFactoryInterfaceId, &factoryOut);
    if (Com::failed(hr) || !factoryOut) {
        throw RuntimeError(ErrorNumber::CannotCreateObject,
                           QStringLiteral("'") + resolved.libraryPath + QStringLiteral("' serves no class ")
                               + resolved.classId,
                           source);
    }
    // Adopts the factory's reference and releases it on every way out, the throw below included.
    // The cast holds because the factory interface was the one asked for.
    const Com::Ptr<Com::ComClassFactory> factory(static_cast<Com::ComClassFactory *>(factoryOut));

    void *object = nullptr;
    hr = factory->createInstance(interfaceId, &object);
    if (Com::failed(hr) || !object) {
        throw RuntimeError(ErrorNumber::CannotCreateObject,
                           QStringLiteral("Class ") + resolved.classId + QStringLiteral(" offers no interface ")
                               + QLatin1String(interfaceId),
                           source);
    }
    // The object's one reference goes to the caller, who must release it or adopt it in a
    // Com::Ptr.
    return object;
}

QString ComHost::versionString(const QString &libraryPath, const char *key)
{
    const auto get = reinterpret_cast<Com::GetVersionStringFunction>(
        entryPoint(libraryPath, Com::GetVersionStringName));
    const char *value = get(key);
    // The text is copied, so the result does not depend on the library's memory.
    return value ? QString::fromUtf8(value) : QString();
}

void ComHost::throwIfFailed(Com::HResult hr, const QString &errorSource)
{
    if (Com::succeeded(hr))
        return;
    // Number 380, for example, arrives as 0x800A017C, and its low 16 bits give 380 again.
    if (Com::isErrorNumber(hr)) {
        const long number = Com::errorNumberOf(hr);
        throw RuntimeError(number, errorDescription(number), errorSource);
    }
    // Any other failure keeps its whole code as the error number, which is negative.
    throw RuntimeError(hr, QStringLiteral("Automation error"), errorSource);
}
