#pragma once
// The program folder of the benches that dispatch SMS: any dialog counted (never waited on), a
// temporary folder as the program folder with its database folder, a spool like the daemon's
// (`spool/outgoing`, `checked`, `sent`, `failed`, `report`) and an SMS.ini with one service "D1" that asks
// for status reports.
#include "ModalSeam.h"
#include "ProgramFolder.h"
#include "SmsSettings.h"
#include "Recordset.h"
#include "modSVGlobal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first value of a query on the watcher's connection (a count).
inline int benchScalar(const QString &sql)
{
    Recordset rs = gcnWatcher().openRecordset(sql);
    return rs.value(0).toInt();
}

// False, after saying why, when the folder cannot be made.
inline bool makeSmsBenchFolder(const QTemporaryDir &folder, int &dialogs)
{
    ModalSeam::setHandler([&dialogs](const ModalRequest &request) {
        ++dialogs;
        std::fprintf(stderr, "dialog: %s\n", qPrintable(request.text));
        return MsgBoxResult::OK;
    });
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return false;
    }
    ProgramFolder::overrideForTesting(folder.path());
    const QString spool = folder.filePath(QStringLiteral("spool"));
    for (const char *name : {"database", "spool/outgoing", "spool/checked", "spool/sent", "spool/failed", "spool/report"})
        QDir().mkpath(folder.filePath(QLatin1String(name)));
    const QByteArray settings = QStringLiteral("[Services]\n1=D1\n\n[D1]\nType=smstools\nOutgoing=%1/outgoing\n"
                                               "Sent=%1/sent\nFailed=%1/failed\nReports=%1/report\nReport=yes\n"
                                               "CountryCode=49\n")
                                    .arg(spool)
                                    .toUtf8();
    if (!writeFile(SmsSettings::pathIn(folder.path()), settings)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(SmsSettings::pathIn(folder.path())));
        return false;
    }
    return true;
}
