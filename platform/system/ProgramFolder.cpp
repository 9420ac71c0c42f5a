/*
 * Builds paths on the executable's folder, which is asked for on each call, so a test's override
 * takes effect at once and an empty one ends it.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overridden()
{
    static QString folder;
    return folder;
}
}

QString ProgramFolder::path()
{
    if (!overridden().isEmpty())
        return overridden();
    return QDir::fromNativeSeparators(QCoreApplication::applicationDirPath());
}

QString ProgramFolder::databasePath()
{
    return path() + QStringLiteral("/database/alarm.db");
}

void ProgramFolder::overrideForTesting(const QString &folder)
{
    overridden() = QDir::fromNativeSeparators(folder);
}
