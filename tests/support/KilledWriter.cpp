#include "KilledWriter.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

void KilledWriter::run(const QString &path, const QString &setup, const QString &insert, const QString &first)
{
    QProcess writer;
    writer.start(QStringLiteral(ALARM_KILLED_WRITER), {path, setup, first, insert, QStringLiteral("3000")});
    QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
    QElapsedTimer waited;
    waited.start();
    QByteArray said;
    while (!said.contains("ready\n")) {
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
