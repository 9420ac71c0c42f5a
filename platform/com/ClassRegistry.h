#pragma once

#include <QList>
#include <QString>

// Registration of control classes in the class registry of a program folder (RegistryFile),
// and the look-up a host makes before it loads a library.
namespace ClassRegistry {

struct InterfaceEntry
{
    QString id;
    QString name;
};

// What a control library writes about itself.
struct ServerEntry
{
    QString classId;
    QString className;
    QString progId;
    QString threadingModel;
    QString typeLibId;
    QString typeLibName;
    QString typeLibVersion;
    QString typeLibHelpString;
    QString typeLibLocale;
    bool control = false;
    QList<InterfaceEntry> interfaces;
    // Absolute path of the library file; the registry is written in its folder.
    QString libraryPath;
};

// Both throw RuntimeError when the registry cannot be read or written.
void registerServer(const ServerEntry &entry);
void unregisterServer(const ServerEntry &entry);

struct Resolved
{
    QString classId;
    QString libraryPath;
};

// A ProgID ("Maker.Control") or a braced class id, resolved through the registry in `folder`.
// Throws RuntimeError (CannotCreateObject) when nothing is registered for it.
Resolved resolve(const QString &folder, const QString &progIdOrClassId);

// The lower-case braced form of a GUID text; empty when the text is no GUID.
QString normalizedId(const QString &id);

// Path of the library (or program) that holds `address`.
QString modulePath(const void *address);

}
