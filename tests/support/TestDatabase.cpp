/*
 * Builds and queries test databases by running the external cmake and sqlite3 programs, whose
 * paths are compiled in as macros.
 */
#include "TestDatabase.h"

#include <QProcess>
#include <QtGlobal>

int TestDatabase::runMakeDatabase(const QString &path, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ALARM_CMAKE),
            {QStringLiteral("-DSQLITE3=" ALARM_SQLITE3), QStringLiteral("-DSCHEMA=" ALARM_SCHEMA_SQL),
             QStringLiteral("-DSEED=" ALARM_SEED_SQL), QStringLiteral("-DOUT=") + path, QStringLiteral("-P"),
             QStringLiteral(ALARM_MAKE_DATABASE)});
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    // A crashed process has no usable exit code, so -1 stands for it and counts as a failure in
    // make().
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString TestDatabase::make(const QString &path)
{
    QString out;
    // qFatal() ends the whole test program, so callers need not check the returned path.
    if (runMakeDatabase(path, &out) != 0)
        qFatal("making the test database failed: %s", qPrintable(out));
    return path;
}

QString TestDatabase::sqlite3(const QString &path, const QString &sql)
{
    QProcess p;
    // Error messages of sqlite3 come back in the returned text along with the results.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ALARM_SQLITE3), {path, sql});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAll()).trimmed();
}
