/*
 * Copies the built library and its class registry into a given folder; QFile::copy never
 * overwrites, so existing targets make it fail.
 */
#include "TimerControlInstall.h"

#include "RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool installTimerControl(const QString &programFolder)
{
    const QString library = QStringLiteral(OVTIMER_LIBRARY);
    return QFile::copy(library, QDir(programFolder).filePath(QFileInfo(library).fileName()))
        && QFile::copy(RegistryFile::pathIn(QStringLiteral(ALARM_PROGRAM_DIR)), RegistryFile::pathIn(programFolder));
}
