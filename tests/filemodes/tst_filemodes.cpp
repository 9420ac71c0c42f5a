#include "TestFiles.h"
#include "AtomicFile.h"
#include "DbConnection.h"
#include "DesktopShell.h"
#include "FileModes.h"
#include "ProblemReport.h"
#include "SmsComponent.h"
#include "SmsSettings.h"
#include "SmsState.h"
#include "TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
}

}

// Every file the programs create is readable by owner and group only, even when they were
// started with a umask of 000: call stacks with names and numbers, telephone numbers in the
// spool, password hashes in the database.
class TestFileModes : public QObject
{
    Q_OBJECT

private:
    mode_t m_umask = 022;

private slots:
    void init() { m_umask = ::umask(0); }
    void cleanup() { ::umask(m_umask); }

    void filesAreForOwnerAndGroupOnly_data()
    {
        QTest::addColumn<QString>("what");
        for (const char *what : {"database made by the build", "protocol files", "SMS state and spool file",
                                 "settings file written atomically"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }

    void filesAreForOwnerAndGroupOnly()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList made;
        DbConnection cn; // open while the modes are looked at: closing removes -wal and -shm
        if (what == QLatin1String("database made by the build")) {
            // The build runs under whatever umask its shell has, not under the programs' one.
            const QString path = dir.filePath(QStringLiteral("database/alarm.db"));
            QString out;
            QCOMPARE(TestDatabase::runMakeDatabase(path, &out), 0);
            // SQLite gives its -wal and -shm files the database's mode, whatever the umask.
            cn.open(path);
            cn.execute(QStringLiteral("UPDATE Einstellungen SET Fehlerintervall = 7"));
            made << path << path + QStringLiteral("-wal") << path + QStringLiteral("-shm");
        } else {
            FileModes::restrictToOwnerAndGroup();
            if (what == QLatin1String("protocol files")) {
                for (const char *name : {"Sentivo.EPT", "Alarm.ERR"}) {
                    made << dir.filePath(QLatin1String(name));
                    ProblemReport::appendToFile(made.last(), QStringLiteral("report"));
                }
            } else if (what == QLatin1String("SMS state and spool file")) {
                const QString outgoing = dir.filePath(QStringLiteral("outgoing"));
                QVERIFY(QDir().mkpath(outgoing));
                STOP_ON_FAILURE(writeFile(SmsSettings::pathIn(dir.path()),
                                          "[Services]\n1=D1\n\n[D1]\nType=smstools\nOutgoing=" + outgoing.toUtf8()
                                              + "\nReport=no\n"));
                SmsComponent sms;
                QVERIFY2(sms.start(dir.path()), qPrintable(sms.lastError()));
                QVERIFY(sms.messageCreate(QStringLiteral("D1"), QStringLiteral("Alarm"), QStringLiteral("+4917112")) > 0);
                sms.stop();
                made << QDir(dir.path()).filePath(SmsState::fileName()) << outgoing;
                for (const QString &name : QDir(outgoing).entryList(QDir::Files | QDir::Hidden))
                    made << QDir(outgoing).filePath(name);
                QCOMPARE(made.size(), 3);
            } else {
                const QString fresh = dir.filePath(QStringLiteral("SMS.ini"));
                QVERIFY(AtomicFile::replace(fresh, "[Services]\n"));
                made << fresh;
                // Replacing keeps a narrower mode as it is.
                const QString narrow = dir.filePath(QStringLiteral("narrow.ini"));
                QVERIFY(AtomicFile::replace(narrow, "a"));
                QCOMPARE(::chmod(QFile::encodeName(narrow).constData(), 0600), 0);
                QVERIFY(AtomicFile::replace(narrow, "b"));
                QCOMPARE(modeOf(narrow), mode_t(0600));
            }
        }
        for (const QString &path : std::as_const(made)) {
            const mode_t mode = modeOf(path);
            QVERIFY2((mode & 0600) == 0600 && (mode & ~mode_t(S_IFMT | 0770)) == 0,
                     qPrintable(QStringLiteral("%1: %2").arg(path).arg(mode, 4, 8, QLatin1Char('0'))));
        }
    }

    // A program the system starts (the desktop's opener behind a link, and what that opener
    // starts) gets the mask the user started the program with; the program's own files stay
    // for owner and group, before and after.
    void startedProgramsGetTheUserMask_data()
    {
        QTest::addColumn<int>("userMask");
        QTest::newRow("022") << 022;
        QTest::newRow("027") << 027;
        QTest::newRow("000") << 0;
    }

    void startedProgramsGetTheUserMask()
    {
        QFETCH(int, userMask);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The system's own launcher, found on PATH: a stand-in that writes down its mask.
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const QString seen = dir.filePath(QStringLiteral("umask.txt"));
        const QString opener = bin + QStringLiteral("/xdg-open");
        STOP_ON_FAILURE(writeFile(opener, "#!/bin/sh\numask > '" + QFile::encodeName(seen) + ".tmp' && mv '"
                                              + QFile::encodeName(seen) + ".tmp' '" + QFile::encodeName(seen)
                                              + "'\n"));
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

        ::umask(mode_t(userMask));
        FileModes::restrictToOwnerAndGroup();
        QCOMPARE(FileModes::userMask(), mode_t(userMask));
        const QString before = dir.filePath(QStringLiteral("Alarm.ERR"));
        ProblemReport::appendToFile(before, QStringLiteral("report"));

        QVERIFY(DesktopShell::openWebAddress(QStringLiteral("www.example.org")));
        QTRY_VERIFY(QFileInfo::exists(seen));
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(file.readAll()).trimmed(), QStringLiteral("%1").arg(userMask, 4, 8, QLatin1Char('0')));

        // The program's own mask is back in force.
        const QString after = dir.filePath(QStringLiteral("Sentivo.EPT"));
        ProblemReport::appendToFile(after, QStringLiteral("report"));
        QCOMPARE(modeOf(before), mode_t(0660));
        QCOMPARE(modeOf(after), mode_t(0660));
        const mode_t now = ::umask(0);
        QCOMPARE(now, mode_t(S_IRWXO));
    }
};

QTEST_GUILESS_MAIN(TestFileModes)
#include "tst_filemodes.moc"
