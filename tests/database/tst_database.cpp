/*
 * Checks the SQLite database the program is delivered with: its tables and columns, its first
 * rows, the constraints that refuse bad rows, the query plans, and how the tool that makes it
 * treats existing files. initTestCase() builds one database in a temporary folder, and most tests
 * open their own connection to it through m_db. Qt Test runs the slots in order of declaration and
 * the file is shared, so a test that adds rows deletes them again. Tests of the make tool work on
 * paths of their own.
 */
#include "DbConnection.h"
#include "RuntimeError.h"
#include "TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDatabaseSchema : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_db;

    // Returns the first column of every result row as text, in the order the query gives them. A
    // query without rows gives an empty list, so a caller that uses first() must be sure of a row.
    static QStringList column(DbConnection &cn, const QString &sql, const QVariantList &params = {})
    {
        QStringList out;
        for (Recordset rs = cn.openRecordset(sql, params); !rs.isEOF(); rs.moveNext())
            out.append(rs.value(0).toString());
        return out;
    }

    // Joins the "detail" text of every plan step into one string that can be searched. SQLite only
    // plans a statement behind EXPLAIN QUERY PLAN and does not run it, so even an UPDATE passed
    // here changes no row.
    static QString plan(DbConnection &cn, const QString &sql)
    {
        QStringList steps;
        for (Recordset rs = cn.openRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sql); !rs.isEOF(); rs.moveNext())
            steps.append(rs.value(QStringLiteral("detail")).toString());
        return steps.join(QStringLiteral(" | "));
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip all the other tests, which could not work
        // without the folder.
        QVERIFY(m_dir.isValid());
        m_db = TestDatabase::make(m_dir.filePath(QStringLiteral("database/alarm.db")));
    }

    void tablesAndColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // The table name is also the tag of the data row. The column list is cut at each blank, so
        // a list continued on a second literal needs the blank at the end of the first.
        auto row = [](const char *table, const QString &columns) {
            QTest::newRow(table) << QString::fromLatin1(table) << columns.split(u' ');
        };
        row("Meldung", QStringLiteral("MeldungsKennzeichen Meldung QuelleID Ausloeser AktionID SMS"));
        row("Quelle", QStringLiteral("ID Name Aktiv"));
        row("Aktion", QStringLiteral("ID Name QuelleID"));
        row("Meldungsevent",
            QStringLiteral("ID Meldungstext Status Zeitstempel StatusSMS StatusEMail GesendetAn SMSID"));
        row("Einsatz", QStringLiteral("Datum Uhrzeit Bediener Elektriker Schlosser"));
        row("Personal", QStringLiteral("lfdNr Vorname Name Strasse PLZ Ort fon SMS_Anbieter SMSAktiv "
                                       "EMailAdresse EMailAktiv ColBed ColEl ColMech"));
        row("Einstellungen", QStringLiteral("Meldungsintervall Fehlerintervall Sammelmeldung"));
        row("Telefon", QStringLiteral("lfdNr Amt Vorwahl Dienst_Stimmdatei WahlWiederholung Zeit Zentrale_fon "
                                      "Zentrale_Stimmdatei Quit1 Quit2 Service"));
        row("SMTPParameter", QStringLiteral("Server Port Kontoname Mailadresse Name"));
        row("_PassWord", QStringLiteral("lfdNr Menue LoginWord"));
    }

    void tablesAndColumns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        DbConnection cn;
        cn.open(m_db);
        QCOMPARE(column(cn, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}), columns);
    }

    void exactlyTheTenTables()
    {
        DbConnection cn;
        cn.open(m_db);
        // Leaves out SQLite's internal tables, such as sqlite_sequence. The default sort compares
        // bytes, and '_' (0x5F) comes after 'Z' (0x5A), so _PassWord is expected last.
        QStringList tables = column(cn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                       "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        QCOMPARE(tables, QStringList({QStringLiteral("Aktion"), QStringLiteral("Einsatz"), QStringLiteral("Einstellungen"),
                                      QStringLiteral("Meldung"), QStringLiteral("Meldungsevent"), QStringLiteral("Personal"),
                                      QStringLiteral("Quelle"), QStringLiteral("SMTPParameter"), QStringLiteral("Telefon"),
                                      QStringLiteral("_PassWord")}));
    }

    void deliveredRows()
    {
        DbConnection cn;
        cn.open(m_db);
        // Each row is folded into one string, as in "1:Datei:1", so one comparison covers the
        // number of rows, their order and their values. In SQL, || with a NULL operand gives NULL,
        // so a missing value would show as well.
        QCOMPARE(column(cn, QStringLiteral("SELECT ID || ':' || Name || ':' || Aktiv FROM Quelle ORDER BY ID")),
                 QStringList({QStringLiteral("1:Datei:1"), QStringLiteral("7:Ping:1")}));
        QCOMPARE(column(cn, QStringLiteral("SELECT ID || ':' || QuelleID FROM Aktion ORDER BY ID")),
                 QStringList({QStringLiteral("1:1"), QStringLiteral("2:1"), QStringLiteral("5:1"), QStringLiteral("6:7"),
                              QStringLiteral("7:7")}));
        QVERIFY(!column(cn, QStringLiteral("SELECT Name FROM Aktion WHERE Name = ''")).size());
        QCOMPARE(column(cn, QStringLiteral("SELECT count(*) FROM Einstellungen WHERE Meldungsintervall > 0 "
                                           "AND Fehlerintervall > 0")),
                 QStringList{QStringLiteral("1")});
        QCOMPARE(column(cn, QStringLiteral("SELECT lfdNr FROM Telefon")), QStringList{QStringLiteral("1")});
        QCOMPARE(column(cn, QStringLiteral("SELECT count(*) FROM SMTPParameter WHERE Server <> '' AND Port <> ''")),
                 QStringList{QStringLiteral("1")});
        QCOMPARE(column(cn, QStringLiteral("SELECT Menue FROM _PassWord ORDER BY lfdNr")),
                 QStringList({QStringLiteral("Administrator"), QStringLiteral("Fehlermeldungen"),
                              QStringLiteral("Einsatzplan"), QStringLiteral("Personal"), QStringLiteral("Meldungen"),
                              QStringLiteral("Telefon"), QStringLiteral("Paßwort")}));
        // DISTINCT leaves a single value only if all the menu entries share the same LoginWord.
        // The macro must expand to a string literal, because QStringLiteral needs one at compile
        // time.
        QCOMPARE(column(cn, QStringLiteral("SELECT DISTINCT LoginWord FROM _PassWord")),
                 QStringList{QStringLiteral(ALARM_INITIAL_PASSWORD_TEXT)});
        // A table name cannot be a bound parameter, so it is joined into the statement. This check
        // needs the shared database without test rows, which is why later tests clear what they
        // insert.
        for (const char *empty : {"Meldung", "Meldungsevent", "Einsatz", "Personal"})
            QCOMPARE(column(cn, QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(empty)),
                     QStringList{QStringLiteral("0")});
    }

    void singleRowTablesStaySingle()
    {
        DbConnection cn;
        cn.open(m_db);
        for (const QString &sql : {QStringLiteral("INSERT INTO Einstellungen (Meldungsintervall) VALUES (1)"),
                                   QStringLiteral("INSERT INTO SMTPParameter (Server) VALUES ('x')"),
                                   QStringLiteral("INSERT INTO Telefon (lfdNr) VALUES (2)")}) {
            try {
                cn.execute(sql);
                // Reached only when the insert was accepted. QFAIL leaves the test function at
                // once and names the statement that got through.
                QFAIL(qPrintable(sql));
            } catch (const RuntimeError &e) {
                // The low byte of an extended SQLite code is its primary code: a UNIQUE violation
                // is 2067, and 2067 & 0xff is 19.
                QCOMPARE(e.number() & 0xff, 19L); // SQLITE_CONSTRAINT, any extended code
            }
        }
    }

    // Deletes the newest event and expects the next one to get a new number. In an empty table the
    // two inserts get 1 and 2; after 2 is deleted the third must be 3. A plain INTEGER PRIMARY KEY
    // takes the highest existing ID plus one and would hand out 2 again, so this holds the table
    // to AUTOINCREMENT behaviour.
    void eventIdsAreNeverReused()
    {
        DbConnection cn;
        cn.open(m_db);
        const QString insert = QStringLiteral("INSERT INTO Meldungsevent (Meldungstext) VALUES ('x')");
        cn.execute(insert);
        cn.execute(insert);
        const int last = column(cn, QStringLiteral("SELECT max(ID) FROM Meldungsevent")).first().toInt();
        cn.execute(QStringLiteral("DELETE FROM Meldungsevent WHERE ID = ?"), {last});
        cn.execute(insert);
        QCOMPARE(column(cn, QStringLiteral("SELECT max(ID) FROM Meldungsevent")).first().toInt(), last + 1);
        cn.execute(QStringLiteral("DELETE FROM Meldungsevent"));
    }

    void oneRosterRowPerSlot()
    {
        DbConnection cn;
        cn.open(m_db);
        const QString insert = QStringLiteral("INSERT INTO Einsatz (Datum, Uhrzeit) VALUES (?, ?)");
        cn.execute(insert, {QStringLiteral("2026-12-17"), QStringLiteral("09:30")});
        // The three duty columns were not given, so "000" shows that each defaults to 0. A NULL in
        // one of them would make the whole expression NULL.
        QCOMPARE(column(cn, QStringLiteral("SELECT Bediener || Elektriker || Schlosser FROM Einsatz")),
                 QStringList{QStringLiteral("000")});
        // Apart from the repeated slot, each entry has a date and time text not yet in the table,
        // so its refusal cannot come from the duplicate key.
        const QList<QVariantList> rejected = {
            {QStringLiteral("2026-12-17"), QStringLiteral("09:30")}, // the same slot twice
            {QStringLiteral("17.12.2026"), QStringLiteral("10:00")}, // not ISO
            {QStringLiteral("2026-12-17"), QStringLiteral("9:30")},  // not zero-padded
            {QStringLiteral("2026-12-17"), QStringLiteral("10:15")}, // not a slot start
        };
        for (const QVariantList &values : rejected) {
            try {
                cn.execute(insert, values);
                QFAIL(qPrintable(values.at(0).toString() + u' ' + values.at(1).toString()));
            } catch (const RuntimeError &e) {
                QCOMPARE(e.number() & 0xff, 19L); // SQLITE_CONSTRAINT, any extended code
            }
        }
        cn.execute(QStringLiteral("DELETE FROM Einsatz"));
    }

    // mustUse is a piece of text the plan has to contain, either the name of an index or the
    // wording of a step. SQLite does not promise a stable plan text, so another release of the
    // library can call for new expectations here.
    void hotQueriesUseIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mustUse");
        QTest::newRow("pending events")
            << QStringLiteral("Select * from Meldungsevent where (statussms >= 0 and statussms < 100) or "
                              "(statusemail >= 0 and statusemail < 100) order by id")
            << QStringLiteral("Meldungsevent_Pending");
        // A full scan is right here because the log shows every event. Walking the table backwards
        // by ID already gives the order, so no sort is needed.
        QTest::newRow("event log newest first")
            << QStringLiteral("SELECT * FROM Meldungsevent ORDER BY ID DESC") << QStringLiteral("SCAN Meldungsevent");
        QTest::newRow("delivery report")
            << QStringLiteral("UPDATE Meldungsevent SET StatusSMS = 100, Status = 100 WHERE SMSID = 7")
            << QStringLiteral("Meldungsevent_SMSID");
        QTest::newRow("highest SMS index")
            << QStringLiteral("SELECT max(SMSID) FROM Meldungsevent") << QStringLiteral("Meldungsevent_SMSID");
        // SQLite writes "USING PRIMARY KEY" for a table declared WITHOUT ROWID. An ordinary table
        // with the same two-column key would show an automatic index instead and fail this row.
        QTest::newRow("person on duty")
            << QStringLiteral("SELECT Personal.Name FROM Personal INNER JOIN Einsatz ON Personal.lfdNr = Einsatz.Bediener "
                              "WHERE Einsatz.Datum = '2026-12-17' AND Einsatz.Uhrzeit = '10:30' "
                              "AND (Personal.SMSAktiv <> 0 OR Personal.EMailAktiv <> 0)")
            << QStringLiteral("SEARCH Einsatz USING PRIMARY KEY");
        QTest::newRow("month exists")
            << QStringLiteral("SELECT count(*) FROM Einsatz WHERE Datum = '2026-12-01' AND Uhrzeit = '12:00'")
            << QStringLiteral("SEARCH Einsatz USING PRIMARY KEY");
    }

    void hotQueriesUseIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mustUse);
        DbConnection cn;
        cn.open(m_db);
        const QString steps = plan(cn, sql);
        QVERIFY2(steps.contains(mustUse), qPrintable(steps));
        // SQLite reports a temporary B-tree when it has to sort or group rows itself, which means
        // that no index supplied the order.
        QVERIFY2(!steps.contains(QStringLiteral("TEMP B-TREE")), qPrintable(steps));
        QVERIFY2(!steps.contains(QStringLiteral("SCAN Einsatz")), qPrintable(steps));
    }

    // Runs the tool twice on one path. The second run must also report success, yet leave the
    // existing data as it is.
    void makeDatabaseNeverOverwrites()
    {
        const QString path = m_dir.filePath(QStringLiteral("again/alarm.db"));
        QString out;
        QCOMPARE(TestDatabase::runMakeDatabase(path, &out), 0);
        QVERIFY2(QFile::exists(path), qPrintable(out));
        QVERIFY(!QFile::exists(path + QStringLiteral(".new")));
        {
            // The block ends this connection before the tool runs again on the same file.
            DbConnection cn;
            cn.open(path);
            // Both changes are marks: a database made anew would have neither this interval nor
            // this event.
            cn.execute(QStringLiteral("UPDATE Einstellungen SET Fehlerintervall = 4711"));
            cn.execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext) VALUES ('kept')"));
        }
        QCOMPARE(TestDatabase::runMakeDatabase(path, &out), 0);
        DbConnection cn;
        cn.open(path);
        QCOMPARE(column(cn, QStringLiteral("SELECT Fehlerintervall FROM Einstellungen")), QStringList{QStringLiteral("4711")});
        QCOMPARE(column(cn, QStringLiteral("SELECT Meldungstext FROM Meldungsevent")), QStringList{QStringLiteral("kept")});
    }

    void failedMakeLeavesNoFile()
    {
        // A folder where the file should be: sqlite3 cannot create it, and nothing half-made stays.
        const QString path = m_dir.filePath(QStringLiteral("broken/alarm.db"));
        // mkpath() creates alarm.db.new as a folder with another folder inside. Since it is not
        // empty, a plain remove or rmdir cannot clear it out of the way.
        QVERIFY(QDir().mkpath(path + QStringLiteral(".new/blocker")));
        QVERIFY(TestDatabase::runMakeDatabase(path) != 0);
        QVERIFY(!QFile::exists(path));
    }

    void buildMadeTheProgramFolderDatabase()
    {
        DbConnection cn;
        // The path is a macro set by the build, so that database must exist before this test runs.
        cn.open(QStringLiteral(ALARM_BUILT_DATABASE));
        QCOMPARE(column(cn, QStringLiteral("SELECT count(*) FROM _PassWord WHERE Menue = 'Administrator'")),
                 QStringList{QStringLiteral("1")});
    }
};

// Runs on a QCoreApplication, so the test needs no display. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDatabaseSchema)
#include "tst_database.moc"
