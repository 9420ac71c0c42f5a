/*
 * Answers what the running program is called and which version it is, from Qt's application object
 * and the InstallSettings constants.
 */
#include "ProgramInfo.h"

#include "InstallSettings.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ProgramInfo::fileBaseName()
{
    const QString file = QCoreApplication::applicationFilePath();
    // completeBaseName() drops only the last suffix: "a.b.exe" gives "a.b".
    if (!file.isEmpty())
        return QFileInfo(file).completeBaseName();
    return QCoreApplication::applicationName();
}

QString ProgramInfo::title()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? fileBaseName() : name;
}

QString ProgramInfo::versionText()
{
    return QString::number(InstallSettings::versionMajor) + u'.' + QString::number(InstallSettings::versionMinor)
        + u'.' + QString::number(InstallSettings::versionRevision);
}
