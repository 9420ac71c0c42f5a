/*
 * Starts a separate writer program on a database and makes sure that it dies by a signal, leaving
 * the files as a crash would. run() kills the writer from outside once it reports ready, while
 * commitKilled() waits for it to kill itself. Both check the exit status, since a writer that
 * ended normally would leave nothing to recover from.
 */
#include "KilledWriter.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

void KilledWriter::run(const QString &path, const QString &setup, const QString &insert, const QString &first)
{
    QProcess writer;
    // The writer takes `first` before `insert`, the reverse of this function's parameters.
    writer.start(QStringLiteral(ALARM_KILLED_WRITER), {path, setup, first, insert, QStringLiteral("3000")});
    QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
    QElapsedTimer waited;
    waited.start();
    QByteArray said;
    while (!said.contains("ready\n")) {
        // Ends the wait when the writer has gone or 60 seconds have passed. The one-second waits
        // below only bring the loop back to this check.
        if (writer.state() != QProcess::Running || waited.hasExpired(60000)) {
            writer.kill();
            writer.waitForFinished();
            QFAIL(qPrintable(QStringLiteral("the writer did not get ready: %1")
                                 .arg(QString::fromLocal8Bit(writer.readAllStandardError()))));
        }
        writer.waitForReadyRead(1000);
        said += writer.readAllStandardOutput();
    }
    writer.kill(); // SIGKILL: no handler, no close, the transaction stays open
    QVERIFY(writer.waitForFinished());
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
}

void KilledWriter::commitKilled(const QString &path, const QString &setup, const QString &transaction, CommitDies dies)
{
    QProcess writer;
    // With an empty insert and a count of 0, `transaction` is the only work left to commit.
    writer.start(QStringLiteral(ALARM_KILLED_WRITER),
                 {path, setup, transaction, QString(), QStringLiteral("0"),
                  dies == CommitDies::BeforeSuperJournalDeleted ? QStringLiteral("before super-journal deleted")
                                                                : QStringLiteral("after super-journal deleted")});
    QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
    if (!writer.waitForFinished(60000)) {
        writer.kill();
        writer.waitForFinished();
        QFAIL("the writer did not die in its commit");
    }
    QVERIFY2(writer.exitStatus() == QProcess::CrashExit,
             qPrintable(QStringLiteral("the writer did not die in its commit: %1")
                            .arg(QString::fromLocal8Bit(writer.readAllStandardError()))));
}
