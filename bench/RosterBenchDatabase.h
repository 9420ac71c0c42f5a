#pragma once
// The roster benches work on a scratch copy of the delivered database (or of the one named as
// the first argument), opened as the roster database with the month state set.
#include "Functions.h"
#include "ProgramFolder.h"
#include "modPlanGlobal.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

inline QString rosterBenchSource(int argc, char **argv)
{
    return argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ALARM_BUILT_DATABASE);
}

// False, after saying why, when the copy cannot be made.
inline bool openRosterBenchCopy(const QString &source, const QTemporaryDir &dir)
{
    const QString db = dir.filePath(QStringLiteral("alarm.db"));
    if (!dir.isValid() || !QFile::copy(source, db)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return false;
    }
    ProgramFolder::overrideForTesting(dir.path());
    gcnPlan().open(db);
    SetMonth();
    return true;
}
