/*
 * Keeps the entries that lead from a ProgID or class id to a library file. Registration writes
 * four kinds of section into the registry of the library's own folder, and resolve walks them
 * backwards: ProgID to class id, class id to library. Both sides build section names with the same
 * helpers and from normalized ids, which is what makes them meet. modulePath stands apart and
 * finds the file that an address in memory belongs to.
 */
#include "ClassRegistry.h"

#include "RegistryFile.h"
#include "RuntimeError.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <dlfcn.h>

namespace {

// The prefix keeps the kinds apart in one file: "Maker.Control" is stored under
// "ProgID\Maker.Control".
QString classSection(const QString &id) { return QStringLiteral("CLSID\\") + id; }
QString progIdSection(const QString &progId) { return QStringLiteral("ProgID\\") + progId; }
QString typeLibSection(const QString &id) { return QStringLiteral("TypeLib\\") + id; }
QString interfaceSection(const QString &id) { return QStringLiteral("Interface\\") + id; }

// A library beside the registry is written by its bare name, so the folder may move.
QString libraryReference(const QString &registryFolder, const QString &libraryPath)
{
    const QFileInfo info(libraryPath);
    // Both sides are cleaned so that "/opt/app/." and "/opt/app" count as equal. With the registry
    // in /opt/app, /opt/app/x.so becomes "x.so", while /opt/other/x.so keeps its full path.
    if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(registryFolder))
        return info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

// Must not return: resolve goes on after its checks as if the id and library were found.
[[noreturn]] void cannotCreate(const QString &what, const QString &why)
{
    throw RuntimeError(ErrorNumber::CannotCreateObject,
                       QStringLiteral("Cannot create object '") + what + QStringLiteral("': ") + why,
                       QStringLiteral("ClassRegistry"));
}

}

QString ClassRegistry::normalizedId(const QString &id)
{
    // Braces are optional in the input and letter case does not matter, so different spellings of
    // one GUID end up as the same section name.
    const QUuid uuid = QUuid::fromString(id);
    return uuid.isNull() ? QString() : uuid.toString(QUuid::WithBraces);
}

void ClassRegistry::registerServer(const ServerEntry &entry)
{
    const QFileInfo library(entry.libraryPath);
    const QString folder = library.absolutePath();
    const QString classId = normalizedId(entry.classId);
    const QString typeLibId = normalizedId(entry.typeLibId);
    RegistryFile::modify(RegistryFile::pathIn(folder), [&](RegistryFile &registry) {
        // The folder was taken from this same library path, so the reference written here is the
        // bare file name.
        const QString reference = libraryReference(folder, entry.libraryPath);
        registry.setSection(classSection(classId),
                            {{QStringLiteral("Name"), entry.className},
                             {QStringLiteral("ProgID"), entry.progId},
                             {QStringLiteral("InprocServer"), reference},
                             {QStringLiteral("ThreadingModel"), entry.threadingModel},
                             {QStringLiteral("TypeLib"), typeLibId},
                             {QStringLiteral("Version"), entry.typeLibVersion},
                             {QStringLiteral("Control"), entry.control ? QStringLiteral("1") : QStringLiteral("0")}});
        // The link resolve follows when it is given a ProgID instead of a class id.
        registry.setSection(progIdSection(entry.progId), {{QStringLiteral("CLSID"), classId}});
        registry.setSection(typeLibSection(typeLibId),
                            {{QStringLiteral("Name"), entry.typeLibName},
                             {QStringLiteral("Version"), entry.typeLibVersion},
                             {QStringLiteral("HelpString"), entry.typeLibHelpString},
                             {QStringLiteral("Locale"), entry.typeLibLocale},
                             {QStringLiteral("Flags"), entry.control ? QStringLiteral("Control") : QString()},
                             {QStringLiteral("Path"), reference}});
        for (const InterfaceEntry &itf : entry.interfaces) {
            registry.setSection(interfaceSection(normalizedId(itf.id)),
                                {{QStringLiteral("Name"), itf.name}, {QStringLiteral("TypeLib"), typeLibId}});
        }
    });
}

void ClassRegistry::unregisterServer(const ServerEntry &entry)
{
    const QString folder = QFileInfo(entry.libraryPath).absolutePath();
    const QString classId = normalizedId(entry.classId);
    // Section names are rebuilt from the entry, so it must carry the same ids and interface list
    // as at registration; a section it does not name stays behind.
    RegistryFile::modify(RegistryFile::pathIn(folder), [&](RegistryFile &registry) {
        registry.removeSection(classSection(classId));
        // The ProgID may meanwhile name another class; that registration stays.
        if (normalizedId(registry.value(progIdSection(entry.progId), QStringLiteral("CLSID"))) == classId)
            registry.removeSection(progIdSection(entry.progId));
        registry.removeSection(typeLibSection(normalizedId(entry.typeLibId)));
        for (const InterfaceEntry &itf : entry.interfaces)
            registry.removeSection(interfaceSection(normalizedId(itf.id)));
    });
}

ClassRegistry::Resolved ClassRegistry::resolve(const QString &folder, const QString &progIdOrClassId)
{
    RegistryFile registry(RegistryFile::pathIn(folder));
    registry.load();
    // Tried as a class id first; only a text that is no GUID is looked up as a ProgID.
    QString classId = normalizedId(progIdOrClassId);
    if (classId.isEmpty()) {
        classId = normalizedId(registry.value(progIdSection(progIdOrClassId), QStringLiteral("CLSID")));
        if (classId.isEmpty())
            cannotCreate(progIdOrClassId, QStringLiteral("not registered in ") + registry.path());
    }
    const QString library = registry.value(classSection(classId), QStringLiteral("InprocServer"));
    // A class without a library entry counts as not registered.
    if (library.isEmpty())
        cannotCreate(progIdOrClassId, QStringLiteral("class ") + classId + QStringLiteral(" not registered in ")
                                          + registry.path());
    // A bare name is taken relative to the registry's folder: "x.so" in /opt/app gives
    // /opt/app/x.so. Whether the file exists is not checked here.
    const QString path = QDir::isAbsolutePath(library) ? library : folder + u'/' + library;
    return {classId, QDir::cleanPath(path)};
}

QString ClassRegistry::modulePath(const void *address)
{
    Dl_info info {};
    // dladdr answers 0 for failure, not for success; an address outside any loaded file gives an
    // empty path.
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return QString();
    // The loader may report a relative name, which is completed from the current directory.
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}
