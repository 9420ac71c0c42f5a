/*
 * Holds the registry in memory between load() and save(): the section methods work on that copy,
 * and a change reaches the disk only when save() runs. Failures to read, write or lock are raised
 * as RuntimeError through one helper. modify() runs the whole cycle under a lock.
 */
#include "RegistryFile.h"

#include "RuntimeError.h"

#include "AtomicFile.h"

#include <QFileInfo>

namespace {
const QString source = QStringLiteral("ClassRegistry");

[[noreturn]] void fail(const QString &text)
{
    throw RuntimeError(ErrorNumber::PathFileAccessError, text, source);
}
}

QString RegistryFile::fileName()
{
    return QStringLiteral("ClassRegistry.ini");
}

QString RegistryFile::pathIn(const QString &folder)
{
    return folder + u'/' + fileName();
}

RegistryFile::RegistryFile(QString path)
    : m_path(std::move(path))
{
    m_file.setHeaderComment(QStringLiteral("Classes served by the control libraries of this folder."));
}

QString RegistryFile::folder() const
{
    // A relative path is resolved against the working folder at the time of the call.
    return QFileInfo(m_path).absolutePath();
}

void RegistryFile::load()
{
    if (!m_file.load(m_path))
        fail(QStringLiteral("Cannot read the class registry '") + m_path + QStringLiteral("'."));
    // Zero stands for no damage. The throw also keeps modify() from reaching save(), so a damaged
    // file is not overwritten.
    if (m_file.damagedLine() != 0)
        fail(QStringLiteral("The class registry '") + m_path + QStringLiteral("' is damaged at line ")
             + QString::number(m_file.damagedLine()) + u'.');
}

void RegistryFile::save() const
{
    if (!m_file.save(m_path))
        fail(QStringLiteral("Cannot write the class registry '") + m_path + QStringLiteral("'."));
}

bool RegistryFile::hasSection(const QString &section) const
{
    return m_file.hasSection(section);
}

QString RegistryFile::value(const QString &section, const QString &key) const
{
    return m_file.value(section, key);
}

void RegistryFile::setSection(const QString &section, const Values &values)
{
    m_file.setSection(section, values);
}

bool RegistryFile::removeSection(const QString &section)
{
    return m_file.removeSection(section);
}

void RegistryFile::modify(const QString &path, const std::function<void(RegistryFile &)> &change)
{
    // Loading happens inside the lock, so the change builds on what the previous holder saved. The
    // lambda returns nothing but true, so false comes from underLock() itself; an exception from
    // the change skips save().
    const bool locked = AtomicFile::underLock(path, [&] {
        RegistryFile registry(path);
        registry.load();
        change(registry);
        registry.save();
        return true;
    });
    if (!locked)
        fail(QStringLiteral("The class registry '") + path + QStringLiteral("' is locked."));
}
