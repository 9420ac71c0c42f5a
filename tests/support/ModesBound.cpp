/*
 * Lets a test of file modes run again in a child process without the capability that overrides
 * them, then turns the child's printed result into the result of the calling test. An environment
 * variable marks the child.
 */
#include "ModesBound.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {
const char boundVariable[] = "ALARM_TEST_MODES_BOUND";
}

bool ModesBound::ignoredFor(const QString &path)
{
    // Also false for a path that does not exist, because access() fails then too.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

void ModesBound::rerunCurrentTest()
{
    // The child lands here if it still ignores the modes. Failing now keeps it from starting a
    // child of its own.
    if (qEnvironmentVariableIsSet(boundVariable))
        QFAIL("file modes are ignored even without CAP_DAC_OVERRIDE");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("file modes do not bind this process, and setpriv is missing");
    // QtTest takes "function:tag" on its command line, so only the current data row runs again.
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        test += u':' + QString::fromUtf8(QTest::currentDataTag());

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(boundVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--bounding-set=-dac_override"), QStringLiteral("--inh-caps=-dac_override"),
                          QCoreApplication::applicationFilePath(), test});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    const QByteArray self = "::" + QByteArray(QTest::currentTestFunction()) + '(';
    bool passed = false;
    bool skipped = false;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.contains(self))
            continue;
        passed = passed || line.startsWith("PASS   :");
        skipped = skipped || line.startsWith("SKIP   :");
    }
    // A skipped test also exits with 0, so the PASS line of this very function is required as
    // well.
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && passed)
        return;
    if (skipped || !output.contains("Totals:"))
        QSKIP(QByteArray("no child without CAP_DAC_OVERRIDE could run the test:\n" + output).constData());
    QFAIL(output.constData());
}
