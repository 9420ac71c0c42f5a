/*
 * Checks how passwords are hashed, compared and stored, first on plain strings and then on a
 * temporary SQLite database. The string tests pass PasswordHash::check() values made by hash(),
 * values computed in Python and damaged values, and expect Yes, YesInClear or No. The database
 * tests change a row through PasswordStore and a DbConnection, then read it back by file path
 * instead of through that connection. The iteration override outlives a single call, so a test
 * that sets a small count to stay fast puts it back to 0 afterwards.
 */
#include "DbConnection.h"
#include "PasswordHash.h"
#include "PasswordStore.h"
#include "RuntimeError.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// The stored password form and the one comparison rule, without any window.
class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void writesTheStandardForm();
    void saltIsFreshForEveryWrite();
    // Qt Test calls the slot with the _data suffix first and then runs the slot of the same name
    // once per row, so the two names must stay in step.
    void acceptsValuesMadeElsewhere_data();
    void acceptsValuesMadeElsewhere();
    void acceptsAValueMadeByPythonNow();
    void knownPbkdf2Vector();
    void clearValuesMatchOnlyThemselves_data();
    void clearValuesMatchOnlyThemselves();
    void damagedHashesMatchNothing_data();
    void damagedHashesMatchNothing();
    void hugeIterationCountIsRefusedAtOnce();

    void clearValueIsReplacedOnceAndStillLogsIn();
    void replacementKeepsAPasswordSetMeanwhile();
    void failedReplacementThrowsAndKeepsTheValue();
    void setPasswordStoresOnlyTheHash();

private:
    // Kept out of the slots section because Qt Test would otherwise try to treat it as a test
    // function.
    QString makeDatabase(QTemporaryDir &dir);
};

void TestPasswordHash::writesTheStandardForm()
{
    // An override of 0 means no override, so the next line sees the real default count.
    PasswordHash::overrideIterationsForTesting(0);
    QCOMPARE(PasswordHash::writeIterations(), 600000);
    // The count in force during hash() is written into the value itself: with 7 the text starts
    // with $pbkdf2-sha256$7$.
    PasswordHash::overrideIterationsForTesting(7);
    const QString stored = PasswordHash::hash(QStringLiteral("alarm"));
    PasswordHash::overrideIterationsForTesting(0);
    const QRegularExpression form(QStringLiteral("^\\$pbkdf2-sha256\\$7\\$([A-Za-z0-9+/=]+)\\$([A-Za-z0-9+/=]+)$"));
    const auto m = form.match(stored);
    QVERIFY2(m.hasMatch(), qPrintable(stored));
    // The field lengths are checked after decoding: a 16-byte salt and a 32-byte digest, the full
    // output size of SHA-256.
    QCOMPARE(QByteArray::fromBase64(m.captured(1).toLatin1()).size(), 16);
    QCOMPARE(QByteArray::fromBase64(m.captured(2).toLatin1()).size(), 32);
    QVERIFY(PasswordHash::isHashed(stored));
    QCOMPARE(PasswordHash::check(QStringLiteral("alarm"), stored), PasswordHash::Match::Yes);
    QCOMPARE(PasswordHash::check(QStringLiteral("Alarm"), stored), PasswordHash::Match::No);
    QVERIFY(!stored.contains(QStringLiteral("alarm")));
}

void TestPasswordHash::saltIsFreshForEveryWrite()
{
    PasswordHash::overrideIterationsForTesting(2);
    QSet<QString> salts;
    // The text starts with '$', so section 0 is empty, 1 is the scheme, 2 the count, 3 the salt
    // and 4 the digest. One repeated salt among the 20 would leave the set with fewer than 20
    // entries.
    for (int i = 0; i < 20; ++i)
        salts.insert(PasswordHash::hash(QStringLiteral("same")).section(u'$', 3, 3));
    PasswordHash::overrideIterationsForTesting(0);
    QCOMPARE(salts.size(), 20);
}

void TestPasswordHash::acceptsValuesMadeElsewhere_data()
{
    // Made with Python: hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, n),
    // salt and digest in standard base64.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    QTest::newRow("ascii") << QStringLiteral("alarm")
                           << QStringLiteral("$pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                                             "tuRgF1uA0qO7FMXdAfbHk2rzFHHVW5g7VgUvnyYXWp4=");
    QTest::newRow("umlauts") << QStringLiteral("Geheim ß€")
                             << QStringLiteral("$pbkdf2-sha256$3$AAECAwQFBgcICQoLDA0ODw==$"
                                               "R7NH3bBFIVf3t1tkkCkqJmsfFwQF+ohOrhC3IRfI/PI=");
    // Covers two limits at once: an empty password can be hashed and matched, and a salt need not
    // have the 16 bytes that hash() writes.
    QTest::newRow("empty, 20-byte salt") << QString()
                                         << QStringLiteral("$pbkdf2-sha256$10$c2FsdHNhbHRzYWx0c2FsdHh4eHg=$"
                                                           "xfUNzWlB+RVjhxceXVts+feXJ4Jw/Bzr8smsylDPyDQ=");
}

void TestPasswordHash::acceptsValuesMadeElsewhere()
{
    QFETCH(QString, password);
    QFETCH(QString, stored);
    QCOMPARE(PasswordHash::check(password, stored), PasswordHash::Match::Yes);
    // One added character must break the match. In the row with the empty password this tries "x".
    QCOMPARE(PasswordHash::check(password + u'x', stored), PasswordHash::Match::No);
}

void TestPasswordHash::acceptsAValueMadeByPythonNow()
{
    QProcess python;
    // The script goes to python3 as a single argument with no shell in between, so the '$' signs
    // reach Python unchanged. The salt is random, so each run compares a new value, with 1234
    // iterations.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import base64,hashlib,os\n"
                                 "s=os.urandom(16)\n"
                                 "d=hashlib.pbkdf2_hmac('sha256','Wächter 7'.encode('utf-8'),s,1234)\n"
                                 "print('$pbkdf2-sha256$1234$'+base64.b64encode(s).decode()+'$'"
                                 "+base64.b64encode(d).decode())")});
    // Also fails when python3 cannot be started, so this test needs it on the search path.
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    // print() ends its output with a newline, which would otherwise become part of the digest
    // field.
    const QString stored = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    QCOMPARE(PasswordHash::check(QStringLiteral("Wächter 7"), stored), PasswordHash::Match::Yes);
    QCOMPARE(PasswordHash::check(QStringLiteral("wächter 7"), stored), PasswordHash::Match::No);
}

void TestPasswordHash::knownPbkdf2Vector()
{
    // PBKDF2-HMAC-SHA-256, "password", "salt", one iteration: the published value.
    const QString stored = PasswordHash::hash(QStringLiteral("password"), QByteArrayLiteral("salt"), 1);
    // Passing salt and count explicitly makes the result repeatable, so the digest field can be
    // compared byte for byte with a fixed value instead of going through check().
    QCOMPARE(QByteArray::fromBase64(stored.section(u'$', 4, 4).toLatin1()).toHex(),
             QByteArrayLiteral("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"));
}

void TestPasswordHash::clearValuesMatchOnlyThemselves_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("match");
    QTest::newRow("same") << QStringLiteral("alarm") << QStringLiteral("alarm") << true;
    QTest::newRow("other case") << QStringLiteral("Alarm") << QStringLiteral("alarm") << false;
    QTest::newRow("prefix") << QStringLiteral("alar") << QStringLiteral("alarm") << false;
    QTest::newRow("longer") << QStringLiteral("alarm ") << QStringLiteral("alarm") << false;
    QTest::newRow("empty stored, empty typed") << QString() << QString() << true;
    QTest::newRow("empty stored, typed") << QStringLiteral("x") << QString() << false;
    QTest::newRow("umlaut") << QStringLiteral("Paßwort") << QStringLiteral("Paßwort") << true;
    // A value that begins with the scheme marker is treated as a hash even if it is incomplete, so
    // typing exactly the same text does not match.
    QTest::newRow("marker-like text is not clear") << QStringLiteral("$pbkdf2-sha256$") << QStringLiteral("$pbkdf2-sha256$")
                                                   << false;
}

void TestPasswordHash::clearValuesMatchOnlyThemselves()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, match);
    // A match with a clear value gives YesInClear and not Yes, which lets a caller tell that the
    // row still holds an unhashed password.
    QCOMPARE(PasswordHash::check(typed, stored),
             match ? PasswordHash::Match::YesInClear : PasswordHash::Match::No);
}

void TestPasswordHash::damagedHashesMatchNothing_data()
{
    // Salt and digest are those of the "ascii" row above, so with a count of 1000 they belong to
    // "alarm". The damaged rows start from this value.
    const QString salt = QStringLiteral("MDEyMzQ1Njc4OWFiY2RlZg==");
    const QString digest = QStringLiteral("tuRgF1uA0qO7FMXdAfbHk2rzFHHVW5g7VgUvnyYXWp4=");
    QTest::addColumn<QString>("stored");
    QTest::newRow("intact") << QStringLiteral("$pbkdf2-sha256$1000$") + salt + u'$' + digest; // control row
    QTest::newRow("zero count") << QStringLiteral("$pbkdf2-sha256$0$") + salt + u'$' + digest;
    QTest::newRow("negative count") << QStringLiteral("$pbkdf2-sha256$-5$") + salt + u'$' + digest;
    // Read as a number, 01000 is 1000 and the digest would fit, so this row demands that the
    // spelling of the count is checked as well.
    QTest::newRow("leading zero") << QStringLiteral("$pbkdf2-sha256$01000$") + salt + u'$' + digest;
    QTest::newRow("count not a number") << QStringLiteral("$pbkdf2-sha256$1e3$") + salt + u'$' + digest;
    QTest::newRow("short salt") << QStringLiteral("$pbkdf2-sha256$1000$c2FsdA==$") + digest;
    QTest::newRow("bad base64") << QStringLiteral("$pbkdf2-sha256$1000$") + salt + QStringLiteral("$tuRg*F1uA0qO7");
    // These eight characters are the true start of the digest. Comparing just as many bytes as are
    // stored would accept them, so the length has to be checked too.
    QTest::newRow("short digest") << QStringLiteral("$pbkdf2-sha256$1000$") + salt + QStringLiteral("$tuRgF1uA");
    QTest::newRow("missing field") << QStringLiteral("$pbkdf2-sha256$1000$") + salt;
    QTest::newRow("extra field") << QStringLiteral("$pbkdf2-sha256$1000$") + salt + u'$' + digest + QStringLiteral("$x");
    // QByteArray::fromBase64() skips invalid characters by default, so a lenient decoder would
    // drop the blank and find a match.
    QTest::newRow("blank in base64") << QStringLiteral("$pbkdf2-sha256$1000$ ") + salt + u'$' + digest;
}

void TestPasswordHash::damagedHashesMatchNothing()
{
    QFETCH(QString, stored);
    // The control row proves that "alarm" fits the undamaged value. Without it, the other rows
    // would also pass if check() answered No to everything.
    const bool intact = QByteArray(QTest::currentDataTag()) == "intact";
    QCOMPARE(PasswordHash::check(QStringLiteral("alarm"), stored),
             intact ? PasswordHash::Match::Yes : PasswordHash::Match::No);
    // The text of a damaged value is no password either.
    QCOMPARE(PasswordHash::check(stored, stored), PasswordHash::Match::No);
}

void TestPasswordHash::hugeIterationCountIsRefusedAtOnce()
{
    // 4000000000 fits an unsigned 32-bit number but not a signed one, whose largest value is
    // 2147483647.
    const QString stored = QStringLiteral("$pbkdf2-sha256$4000000000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                                          "tuRgF1uA0qO7FMXdAfbHk2rzFHHVW5g7VgUvnyYXWp4=");
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(PasswordHash::check(QStringLiteral("alarm"), stored), PasswordHash::Match::No);
    // MaxIterations + 1 is the smallest count above the bound, so this catches a limit that is off
    // by one.
    const QString overBound = QStringLiteral("$pbkdf2-sha256$%1$MDEyMzQ1Njc4OWFiY2RlZg==$"
                                             "tuRgF1uA0qO7FMXdAfbHk2rzFHHVW5g7VgUvnyYXWp4=")
                                  .arg(PasswordHash::MaxIterations + 1);
    QCOMPARE(PasswordHash::check(QStringLiteral("alarm"), overBound), PasswordHash::Match::No);
    QVERIFY2(clock.elapsed() < 1000, "a refused count is never computed");
}

QString TestPasswordHash::makeDatabase(QTemporaryDir &dir)
{
    // The file lies inside the caller's temporary directory and is deleted with it. Callers
    // declare dir before cn, so the connection is destroyed before the directory is removed.
    return TestDatabase::make(dir.path() + QStringLiteral("/alarm.db"));
}

void TestPasswordHash::clearValueIsReplacedOnceAndStillLogsIn()
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir);
    PasswordHash::overrideIterationsForTesting(3);
    DbConnection cn;
    cn.open(path);
    // The return value is the number of rows changed. The last argument is the clear value the
    // caller expects to find in the row.
    QCOMPARE(PasswordStore::replaceClearValue(cn, QStringLiteral("Administrator"), QStringLiteral("alarm")), 1);
    const QString hashed =
        TestDatabase::sqlite3(path, QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue='Administrator'")).trimmed();
    QVERIFY(hashed.startsWith(QLatin1String("$pbkdf2-sha256$3$")));
    QCOMPARE(PasswordHash::check(QStringLiteral("alarm"), hashed), PasswordHash::Match::Yes);
    QCOMPARE(PasswordHash::check(QStringLiteral("alar"), hashed), PasswordHash::Match::No);
    // A second replacement finds no clear value: the row stays as it is.
    QCOMPARE(PasswordStore::replaceClearValue(cn, QStringLiteral("Administrator"), QStringLiteral("alarm")), 0);
    // A new hash would carry a new salt, so identical text shows that the row was not written
    // again.
    QCOMPARE(TestDatabase::sqlite3(path, QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue='Administrator'")).trimmed(),
             hashed);
    // Only the one row changed.
    QCOMPARE(TestDatabase::sqlite3(path, QStringLiteral("SELECT count(*) FROM _PassWord WHERE LoginWord='alarm'")).trimmed(),
             QStringLiteral("6"));
    PasswordHash::overrideIterationsForTesting(0);
}

void TestPasswordHash::replacementKeepsAPasswordSetMeanwhile()
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir);
    // Stands for a password changed after the caller had read the old one: the row now holds 'neu'
    // while the caller still passes 'alarm'. The replacement must compare the stored value when it
    // updates, and report 0 rows instead of overwriting the newer password.
    TestDatabase::sqlite3(path, QStringLiteral("UPDATE _PassWord SET LoginWord='neu' WHERE Menue='Personal'"));
    DbConnection cn;
    cn.open(path);
    QCOMPARE(PasswordStore::replaceClearValue(cn, QStringLiteral("Personal"), QStringLiteral("alarm")), 0);
    QCOMPARE(TestDatabase::sqlite3(path, QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue='Personal'")).trimmed(),
             QStringLiteral("neu"));
}

void TestPasswordHash::failedReplacementThrowsAndKeepsTheValue()
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir);
    // The trigger aborts every UPDATE on the table, which forces a database error without touching
    // file permissions.
    TestDatabase::sqlite3(path, QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON _PassWord "
                                               "BEGIN SELECT RAISE(ABORT, 'read only'); END;"));
    PasswordHash::overrideIterationsForTesting(3);
    DbConnection cn;
    cn.open(path);
    // A failed write must surface as an exception and not as 0, because 0 already means that no
    // matching clear value was found.
    QVERIFY_THROWS_EXCEPTION(RuntimeError,
                             PasswordStore::replaceClearValue(cn, QStringLiteral("Administrator"), QStringLiteral("alarm")));
    PasswordHash::overrideIterationsForTesting(0);
    QCOMPARE(TestDatabase::sqlite3(path, QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue='Administrator'")).trimmed(),
             QStringLiteral("alarm"));
}

void TestPasswordHash::setPasswordStoresOnlyTheHash()
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir);
    PasswordHash::overrideIterationsForTesting(3);
    DbConnection cn;
    cn.open(path);
    // The apostrophe would end a string literal if the password were pasted into SQL text, and
    // "--" would start a comment. The umlaut in the menu name tests that the row is found with
    // non-ASCII text.
    QCOMPARE(PasswordStore::setPassword(cn, QStringLiteral("Paßwort"), QStringLiteral("n'eu\"; --")), 1);
    PasswordHash::overrideIterationsForTesting(0);
    const QString stored =
        TestDatabase::sqlite3(path, QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue='Paßwort'")).trimmed();
    QVERIFY(!stored.contains(QStringLiteral("n'eu")));
    // Matching the whole text shows that nothing was cut off or escaped on the way into the hash.
    QCOMPARE(PasswordHash::check(QStringLiteral("n'eu\"; --"), stored), PasswordHash::Match::Yes);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
