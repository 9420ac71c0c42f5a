/*
 * Runs the parsing, loading, converting and storing of the settings against a real database file,
 * without opening the settings windows. init builds a fresh database in a temporary folder and
 * opens m_cn on it, and cleanup takes both down, so a test may delete rows or add triggers freely.
 * The code under test works through m_cn, while sql() prepares and reads the same file by its
 * path, so a value counts as stored once it can be read there. A ModalRecorder placed before a
 * call records what that call shows, which lets a test demand silence or exactly one error dialog.
 */
#include "AdminPassword.h"
#include "DbConnection.h"
#include "ErrPtnr.h"
#include "ErrorDialog.h"
#include "IntervalSettings.h"
#include "MailSettings.h"
#include "PasswordHash.h"
#include "ModalRecorder.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "TelephoneSettings.h"
#include "TestDatabase.h"
#include "WholeNumber.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Load, check and store of the settings rows on a delivered database.
class TestSettingsCore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_db;
    DbConnection m_cn;

    // Columns come back joined by "|", which is the form the expected strings use. Trimming drops
    // the line end, but also blanks at either end of the result, so a value that ends in a blank
    // cannot be checked through this helper.
    QString sql(const QString &statement) { return TestDatabase::sqlite3(m_db, statement).trimmed(); }

private slots:
    void init()
    {
        ErrPtnr::resetForTesting();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        ProgramFolder::overrideForTesting(m_dir->path());
        m_db = TestDatabase::make(m_dir->filePath(QStringLiteral("alarm.db")));
        m_cn.open(m_db);
    }

    void cleanup()
    {
        // The connection is closed before m_dir.reset() deletes the folder, because the database
        // file lies in it and some systems do not delete an open file.
        m_cn.close();
        ProgramFolder::overrideForTesting(QString());
        m_dir.reset();
    }


    // Both bounds count as allowed. A refused row expects the value 0, so a caller that ignores
    // `ok` gets no half-parsed number.
    void wholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        // "030" is read as decimal 30, not as octal 24.
        QTest::newRow("leading zeros") << QStringLiteral("030") << qint64(1) << qint64(99999) << true << qint64(30);
        QTest::newRow("upper bound") << QStringLiteral("99999") << qint64(1) << qint64(99999) << true << qint64(99999);
        QTest::newRow("past the upper bound") << QStringLiteral("100000") << qint64(1) << qint64(99999) << false << qint64(0);
        QTest::newRow("zero below minimum") << QStringLiteral("0") << qint64(1) << qint64(99999) << false << qint64(0);
        QTest::newRow("zeros only") << QStringLiteral("000") << qint64(1) << qint64(99999) << false << qint64(0);
        QTest::newRow("zero allowed") << QStringLiteral("0") << qint64(0) << qint64(32767) << true << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0) << qint64(32767) << false << qint64(0);
        QTest::newRow("letter") << QStringLiteral("1a") << qint64(0) << qint64(32767) << false << qint64(0);
        // The 5 lies within 0 to 32767, so the blank alone causes the refusal.
        QTest::newRow("blank") << QStringLiteral(" 5") << qint64(0) << qint64(32767) << false << qint64(0);
        // The minimum is -10 here, so -5 would be in range and the refusal has to come from the
        // sign itself.
        QTest::newRow("sign") << QStringLiteral("-5") << qint64(-10) << qint64(32767) << false << qint64(0);
        QTest::newRow("16-bit edge") << QStringLiteral("32768") << qint64(0) << qint64(32767) << false << qint64(0);
        // Forty nines do not fit into 64 bits, whose largest signed value has 19 digits. The
        // parser has to refuse them rather than wrap around into the range.
        QTest::newRow("very long") << QString(40, QLatin1Char('9')) << qint64(0) << qint64(2147483647) << false << qint64(0);
        // U+0663 is a digit three to Unicode and would lie within 0 to 9. The refusal shows that
        // just the digits 0 to 9 of ASCII are taken.
        QTest::newRow("arabic-indic digit") << QString(QChar(0x0663)) << qint64(0) << qint64(9) << false << qint64(0);
    }

    void wholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, minimum);
        QFETCH(qint64, maximum);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        const WholeNumber n = WholeNumber::parse(text, QStringLiteral("Feld"), minimum, maximum);
        QCOMPARE(n.ok, ok);
        QCOMPARE(n.value, value);
        // The message is empty exactly when parsing succeeded. When it failed, the message has to
        // quote the field name handed to parse.
        QCOMPARE(n.message.isEmpty(), ok);
        if (!ok)
            QVERIFY(n.message.contains(QStringLiteral("\"Feld\"")));
    }

    void intervalsLoadAndStore()
    {
        const IntervalSettings::Texts loaded = IntervalSettings::load(m_cn);
        QCOMPARE(loaded.fehlerintervall, QStringLiteral("30"));
        QCOMPARE(loaded.meldungsintervall, QStringLiteral("60"));
        QCOMPARE(loaded.sammelmeldung, 0);

        IntervalSettings::Values values;
        // convert returns a problem or nothing, so the negation means that the input was accepted.
        // "030" becomes 30 and "00120" becomes 120, which the row read back below confirms.
        QVERIFY(!IntervalSettings::convert({QStringLiteral("030"), QStringLiteral("00120"), 1}, values));
        ModalRecorder modal;
        QVERIFY(IntervalSettings::store(m_cn, values));
        QVERIFY(modal.requests().isEmpty());
        // SQLite can hold text in a column declared as a number, so typeof checks that the
        // interval arrived as an integer and not as the typed string.
        QCOMPARE(sql(QStringLiteral("SELECT Fehlerintervall, Meldungsintervall, Sammelmeldung, "
                                    "typeof(Fehlerintervall) FROM Einstellungen")),
                 QStringLiteral("30|120|1|integer"));
    }

    // Each row has one bad value beside a good one, so `field` names a single possible culprit.
    // "123456" is past the upper bound of 99999.
    void intervalsRefused_data()
    {
        QTest::addColumn<QString>("fehler");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("field");
        QTest::newRow("empty check period") << QString() << QStringLiteral("60") << QStringLiteral("txtFehlerintervall");
        QTest::newRow("zero dispatch period") << QStringLiteral("30") << QStringLiteral("0") << QStringLiteral("txtMeldungsintervall");
        QTest::newRow("too long") << QStringLiteral("123456") << QStringLiteral("60") << QStringLiteral("txtFehlerintervall");
        QTest::newRow("text") << QStringLiteral("30") << QStringLiteral("x") << QStringLiteral("txtMeldungsintervall");
    }

    void intervalsRefused()
    {
        QFETCH(QString, fehler);
        QFETCH(QString, meldung);
        QFETCH(QString, field);
        IntervalSettings::Values values;
        const auto problem = IntervalSettings::convert({fehler, meldung, 0}, values);
        QVERIFY(problem);
        QCOMPARE(problem->field, field);
        QVERIFY(!problem->message.isEmpty());
    }

    // A store that finds no row, or that the database refuses, reports and keeps nothing.
    void intervalsStoreFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("no row") << QStringLiteral("DELETE FROM Einstellungen;");
        // The trigger lets the UPDATE start and then aborts it, which gives a failure in the
        // database itself, unlike the row above, where the statement succeeds but changes nothing.
        QTest::newRow("refused") << QStringLiteral(
            "CREATE TRIGGER no_update BEFORE UPDATE ON Einstellungen BEGIN SELECT RAISE(ABORT, 'locked'); END;");
    }

    void intervalsStoreFailures()
    {
        QFETCH(QString, setup);
        sql(setup);
        // total() yields 0.0 for an empty table where sum() would yield NULL, so the same query
        // serves both rows: one row with 30.0 for the trigger, none with 0.0 after the DELETE.
        const QString before = sql(QStringLiteral("SELECT count(*), total(Fehlerintervall) FROM Einstellungen"));
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        QVERIFY(!IntervalSettings::store(m_cn, {45, 90, 1}));
        // A transaction left open after the failure would take later writes on m_cn into it, so
        // the store has to end it on this path too.
        QVERIFY(!m_cn.inTransaction());
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        QVERIFY(ErrorDialog::current()->errorValues().join(QLatin1Char('|')).contains(QStringLiteral("Error during Update")));
        QCOMPARE(sql(QStringLiteral("SELECT count(*), total(Fehlerintervall) FROM Einstellungen")), before);
    }

    // `amt` is pasted into the UPDATE as an SQL literal, which is why the words carry their own
    // quotes. Numbers other than 0 count as ticked, so -1 and 5 both load as 1, and the words for
    // true are understood in English and German.
    void telephoneLoad_data()
    {
        QTest::addColumn<QString>("amt");
        QTest::addColumn<int>("ticked");
        QTest::newRow("0") << QStringLiteral("0") << 0;
        QTest::newRow("1") << QStringLiteral("1") << 1;
        QTest::newRow("-1") << QStringLiteral("-1") << 1;
        QTest::newRow("5") << QStringLiteral("5") << 1;
        QTest::newRow("True") << QStringLiteral("'True'") << 1;
        QTest::newRow("Wahr") << QStringLiteral("'Wahr'") << 1;
        QTest::newRow("Falsch") << QStringLiteral("'Falsch'") << 0;
    }

    void telephoneLoad()
    {
        QFETCH(QString, amt);
        QFETCH(int, ticked);
        // Zeit is set to NULL to show that a missing value loads as an empty text, while the other
        // columns come back as they were stored.
        sql(QStringLiteral("UPDATE Telefon SET Amt = %1, Vorwahl = '0,#*', WahlWiederholung = 7, Zeit = NULL").arg(amt));
        bool found = false;
        const TelephoneSettings::Texts texts = TelephoneSettings::load(m_cn, &found);
        QVERIFY(found);
        QCOMPARE(texts.amt, ticked);
        QCOMPARE(texts.vorwahl, QStringLiteral("0,#*"));
        QCOMPARE(texts.wahlWiederholung, QStringLiteral("7"));
        QCOMPARE(texts.zeit, QString());
    }

    // "05" is stored as 5, and 32767 is the largest redial count accepted. The expected row ends
    // in "|" because Service prints as nothing.
    void telephoneStore()
    {
        TelephoneSettings::Values values;
        QVERIFY(!TelephoneSettings::convert(
            {1, QStringLiteral("0,#*9"), QStringLiteral("a_b-c.wav"), QStringLiteral("32767"), QStringLiteral("05")}, values));
        ModalRecorder modal;
        QVERIFY(TelephoneSettings::store(m_cn, values));
        QVERIFY(modal.requests().isEmpty());
        QCOMPARE(sql(QStringLiteral("SELECT Amt, Vorwahl, Dienst_Stimmdatei, WahlWiederholung, Zeit, Service FROM Telefon")),
                 QStringLiteral("1|0,#*9|a_b-c.wav|32767|5|"));
    }

    // What the boxes' filters refuse while typing is refused here too (it may arrive by paste,
    // drop or the accessibility interface), in the boxes' order.
    void telephoneRefused_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("wave");
        QTest::addColumn<QString>("redial");
        QTest::addColumn<QString>("gap");
        QTest::addColumn<QString>("field");
        QTest::newRow("40000 redials") << QString() << QString() << QStringLiteral("40000") << QStringLiteral("5")
                                       << QStringLiteral("txtRedial");
        QTest::newRow("empty redials") << QString() << QString() << QString() << QStringLiteral("5")
                                       << QStringLiteral("txtRedial");
        QTest::newRow("empty pause") << QString() << QString() << QStringLiteral("3") << QString()
                                     << QStringLiteral("txtGap");
        // 2147483648 is 2 to the power of 31, one more than a signed 32-bit number can hold.
        QTest::newRow("pause past 32 bits") << QString() << QString() << QStringLiteral("3")
                                            << QStringLiteral("2147483648") << QStringLiteral("txtGap");
        // Redial count and pause are empty here as well and would be refused by themselves.
        // Expecting txtPrefix therefore fixes that the prefix is checked before them; the slash
        // row does the same for the wave file.
        QTest::newRow("quote in the prefix") << QStringLiteral("0'9") << QString() << QString() << QString()
                                             << QStringLiteral("txtPrefix");
        QTest::newRow("blank in the wave file") << QStringLiteral("0") << QStringLiteral("a b.wav")
                                                << QStringLiteral("3") << QStringLiteral("5") << QStringLiteral("txtWaveCom");
        QTest::newRow("slash in the wave file") << QString() << QStringLiteral("x/y.wav") << QString() << QString()
                                                << QStringLiteral("txtWaveCom");
    }

    void telephoneRefused()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, wave);
        QFETCH(QString, redial);
        QFETCH(QString, gap);
        QFETCH(QString, field);
        TelephoneSettings::Values values;
        const auto problem = TelephoneSettings::convert({0, prefix, wave, redial, gap}, values);
        QVERIFY(problem);
        QCOMPARE(problem->field, field);
    }

    // store and load take the texts as they are, so even the port "587x" survives; the number
    // check belongs to the window's save. The quote and the semicolon have to come back unchanged,
    // and the count of 1 shows that the existing row was updated and none added.
    void mailRoundTrip()
    {
        const MailSettings::Texts texts{QStringLiteral("smtp.example.org"), QStringLiteral("587x"),
                                        QStringLiteral("O'Brien"), QStringLiteral("a@b.c"), QStringLiteral("Wache; DROP")};
        ModalRecorder modal;
        QVERIFY(MailSettings::store(m_cn, texts));
        bool found = false;
        QCOMPARE(MailSettings::load(m_cn, &found), texts);
        QVERIFY(found);
        QCOMPARE(sql(QStringLiteral("SELECT count(*), typeof(Port) FROM SMTPParameter")), QStringLiteral("1|text"));
    }

    void passwordEntries_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("agree");
        QTest::newRow("same") << QStringLiteral("a b") << QStringLiteral("a b") << true;
        QTest::newRow("case") << QStringLiteral("Ab") << QStringLiteral("ab") << false;
        QTest::newRow("trailing blank") << QStringLiteral("ab ") << QStringLiteral("ab") << false;
        // Two empty entries are equal but still do not agree, since an empty password is not
        // acceptable.
        QTest::newRow("both empty") << QString() << QString() << false;
        QTest::newRow("second empty") << QStringLiteral("x") << QString() << false;
    }

    void passwordEntries()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, agree);
        QCOMPARE(AdminPassword::entriesAgree(first, second), agree);
    }

    void passwordStoredHashedInItsRowOnly()
    {
        // The words of the other rows are kept aside, so that an UPDATE without its WHERE clause
        // would show up at the end.
        const QString others = sql(QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue <> 'Administrator'"));
        ModalRecorder modal;
        QVERIFY(AdminPassword::store(m_cn, QStringLiteral("neu")));
        QVERIFY(modal.requests().isEmpty());
        const QString stored = sql(QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue = 'Administrator'"));
        QCOMPARE(PasswordHash::check(QStringLiteral("neu"), stored), PasswordHash::Match::Yes);
        QCOMPARE(PasswordHash::check(QStringLiteral("alarm"), stored), PasswordHash::Match::No);
        QCOMPARE(sql(QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue <> 'Administrator'")), others);
    }

    void passwordWithoutItsRow()
    {
        sql(QStringLiteral("DELETE FROM _PassWord WHERE Menue = 'Administrator';"));
        const QString before = sql(QStringLiteral("SELECT * FROM _PassWord"));
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        QVERIFY(!AdminPassword::store(m_cn, QStringLiteral("neu")));
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        // The new password was an argument of the store that failed, and the recorded call stack
        // must not contain it. The dialog count before this proves that the failure path really
        // ran.
        QVERIFY(!ErrPtnr::callStackLines().join(u'\n').contains(QStringLiteral("neu")));
        QCOMPARE(sql(QStringLiteral("SELECT * FROM _PassWord")), before);
    }

    void mailWithoutRow()
    {
        sql(QStringLiteral("DELETE FROM SMTPParameter;"));
        // Starts as true, so the check below proves that load itself sets it to false. The same
        // holds in reverse for the tests that start with false.
        bool found = true;
        QCOMPARE(MailSettings::load(m_cn, &found), MailSettings::Texts());
        QVERIFY(!found);
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        QVERIFY(!MailSettings::store(m_cn, {QStringLiteral("h"), QStringLiteral("25"), QString(), QString(), QString()}));
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        // Without a row the store has to fail and leave the table empty, not insert a row of its
        // own.
        QCOMPARE(sql(QStringLiteral("SELECT count(*) FROM SMTPParameter")), QStringLiteral("0"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Set before the first test, so the hashes made in this run take three iterations and the
    // password tests stay quick.
    PasswordHash::overrideIterationsForTesting(3);
    TestSettingsCore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_core.moc"
