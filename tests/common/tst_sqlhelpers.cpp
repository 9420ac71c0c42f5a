/*
 * Exercises the SQL helpers against a database made once in a temporary folder: SQLExecute with
 * and without its own transaction, the text of its failure message, and the two recordset helpers.
 * The slots share the open connection m_cn, so each has to leave it outside a transaction, and
 * committed changes remain for later slots. ModalRecorder answers the error dialog that a failure
 * raises and records the requests, so a slot can check the returned value together with what the
 * user would have been shown. ErrPtnr is reset before each slot, which lets a slot read the call
 * stack lines of its own calls.
 */
#include "AlarmDatabase.h"
#include "DbConnection.h"
#include "ErrPtnr.h"
#include "ErrorDialog.h"
#include "ModalRecorder.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "RuntimeError.h"
#include "TestDatabase.h"
#include "modDatabase.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

class TestSqlHelpers : public QObject
{
    Q_OBJECT

private:
    // Declared before m_cn: members are destroyed in reverse order, so the connection ends before
    // the folder is deleted.
    QTemporaryDir m_dir;
    QString m_db;
    DbConnection m_cn;

    // Gives the first column of the first record as a number, for counts as well as for a single
    // setting. The query must yield a record.
    int count(const QString &sql)
    {
        Recordset rs = m_cn.openRecordset(sql);
        return rs.value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ProgramFolder::overrideForTesting(m_dir.path());
        // The file is made after the program folder has been redirected, and the connection opened
        // here serves the slots until cleanupTestCase.
        m_db = TestDatabase::make(m_dir.filePath(QStringLiteral("alarm.db")));
        m_cn.open(m_db);
    }

    void cleanupTestCase()
    {
        m_cn.close();
        ProgramFolder::overrideForTesting(QString());
    }

    void init() { ErrPtnr::resetForTesting(); }

    // The start of both programs asks for exactly the tables the delivered database holds.
    void startAsksForTheDeliveredTables()
    {
        // The tables SQLite keeps for itself, such as sqlite_sequence, are left out. The
        // underscore is a wildcard in LIKE, so it is escaped to match literally. The output holds
        // one name a line.
        QStringList delivered =
            TestDatabase::sqlite3(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                                       "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))
                .split(u'\n');
        QStringList asked = AlarmDatabase::startRequirements().tables;
        // SQL sorts by bytes and the asked list has an order of its own, so both are sorted alike
        // here. The comparison itself is exact: a name that differs in case fails.
        delivered.sort(Qt::CaseInsensitive);
        asked.sort(Qt::CaseInsensitive);
        QCOMPARE(asked, delivered);
        QVERIFY(AlarmDatabase::startRequirements().writable);
        DbConnection cn;
        // A second connection meets the requirements while m_cn is still open on the same file.
        cn.open(m_db, AlarmDatabase::startRequirements());
        QCOMPARE(cn.openRecordset(QStringLiteral("PRAGMA journal_mode")).value(0).toString(), QStringLiteral("wal"));
    }

    void executesInItsTransaction()
    {
        // No answer is prepared, since a successful statement must not raise any request.
        ModalRecorder modal;
        // The transaction flag is left at its default, True, so SQLExecute begins and commits by
        // itself. The check below finds the connection outside a transaction again.
        QVERIFY(SQLExecute(m_cn, QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = ?"), {QVariant(45)},
                           QStringLiteral("Einstellungen"), QStringLiteral("Update")));
        QVERIFY(!m_cn.inTransaction());
        QCOMPARE(count(QStringLiteral("SELECT Meldungsintervall FROM Einstellungen")), 45);
        QVERIFY(modal.requests().isEmpty());
        // The first line ends with the signature, and the following ones give the arguments in
        // order. The signature names five parameters while six values follow: I_params appears
        // among the values alone.
        const QStringList lines = ErrPtnr::callStackLines();
        QVERIFY(lines.at(0).endsWith(
            QStringLiteral(" [modDatabase] Public Function SQLExecute(ByRef I_conDB As ADODB.Connection, ByRef "
                           "I_strSQL As String,ByVal I_strItem, ByVal I_strAction,Optional ByVal I_blnTransaction "
                           "As Boolean = True) As Boolean")));
        // Connection and parameter list appear as the placeholders [TYPE] and [ARRAY], while texts
        // and the flag are written out with their values.
        QCOMPARE(lines.mid(1), (QStringList{QStringLiteral("\tI_conDB:\t[TYPE]"),
                                            QStringLiteral("\tI_strSQL:\tUPDATE Einstellungen SET Meldungsintervall = ?"),
                                            QStringLiteral("\tI_params:\t[ARRAY]"),
                                            QStringLiteral("\tI_strItem:\tEinstellungen"),
                                            QStringLiteral("\tI_strAction:\tUpdate"),
                                            QStringLiteral("\tI_blnTransaction:\tTrue")}));
    }

    void updateOfNoRowIsNoFailure()
    {
        ModalRecorder modal;
        // An update that matches no row changes nothing, yet the statement itself succeeded. The
        // result must be true and no dialog may appear.
        QVERIFY(SQLExecute(m_cn, QStringLiteral("UPDATE Quelle SET Name = 'x' WHERE ID = -5"),
                           QStringLiteral("Quelle"), QStringLiteral("Update"), false));
        QVERIFY(modal.requests().isEmpty());
    }

    void failure_data()
    {
        QTest::addColumn<bool>("transaction");
        QTest::newRow("in a transaction") << true;
        QTest::newRow("without") << false;
    }

    void failure()
    {
        QFETCH(bool, transaction);
        // Taken before the failing insert, so the check does not depend on how many rows the table
        // was delivered with.
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM Quelle"));
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        // The second row collides with an existing key: the first must not stay either.
        const QString sql = QStringLiteral("INSERT INTO Quelle (ID, Name) SELECT 900, 'neu' UNION ALL "
                                           "SELECT MIN(ID), 'doppelt' FROM Quelle");
        // The first form omits the flag to test its default, the second passes false.
        const bool ok = transaction ? SQLExecute(m_cn, sql, QStringLiteral("Quelle"), QStringLiteral("Insert"))
                                    : SQLExecute(m_cn, sql, QStringLiteral("Quelle"), QStringLiteral("Insert"), false);
        QVERIFY(!ok);
        QVERIFY(!m_cn.inTransaction());
        // The count holds for both rows of data. Without a transaction of SQLExecute's own, SQLite
        // still backs out a statement that violates a constraint, so row 900 does not stay either.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Quelle")), before);
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        QVERIFY(modal.of(ModalRequest::Kind::MessageBox).isEmpty());
        // The dialog has been answered by now, but its texts are still read from it: first the
        // database's error, then an empty value, then the action with a trailing blank.
        const QStringList values = ErrorDialog::current()->errorValues();
        QVERIFY2(values.at(0).contains(QStringLiteral("UNIQUE constraint failed")), qPrintable(values.at(0)));
        QCOMPARE(values.at(1), QString());
        QCOMPARE(values.at(2), QStringLiteral("Error during Insert "));
        // Another writer is not locked out afterwards.
        DbConnection other;
        other.open(m_db);
        // The result 1 shows that the write went through and that the settings table holds a
        // single row.
        QCOMPARE(other.execute(QStringLiteral("UPDATE Einstellungen SET Fehlerintervall = ?"), {31}), 1);
    }

    // The message of a failed statement waits for the user (timers run meanwhile): its
    // transaction must be over by then, or the write lock stays with the waiting dialog.
    void failureReleasesTheLockBeforeItsMessage()
    {
        DbConnection other;
        other.open(m_db);
        // Both connections live in this thread. With a timeout, a held lock would make the write
        // wait for a release that cannot come while the callback runs.
        other.execute(QStringLiteral("PRAGMA busy_timeout = 0"));
        // Both starting values are failing ones, so the test does not pass when the callback never
        // runs.
        bool inTransactionWhileShown = true;
        QString otherWriterError = QStringLiteral("not run");
        // The callback runs while the dialog is up, which is the moment at which the transaction
        // has to be over.
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2, [&] {
            inTransactionWhileShown = m_cn.inTransaction();
            try {
                other.execute(QStringLiteral("UPDATE Einstellungen SET Fehlerintervall = ?"), {32});
                // Reached after a successful write; an error leaves its description in the
                // variable instead.
                otherWriterError.clear();
            } catch (const RuntimeError &e) {
                otherWriterError = e.description();
            }
        }));
        // MIN(ID) is a key that exists already, so the insert violates the constraint.
        QVERIFY(!SQLExecute(m_cn, QStringLiteral("INSERT INTO Quelle (ID, Name) SELECT MIN(ID), 'doppelt' FROM Quelle"),
                            QStringLiteral("Quelle"), QStringLiteral("Insert")));
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        QVERIFY(!inTransactionWhileShown);
        QVERIFY2(otherWriterError.isEmpty(), qPrintable(otherWriterError));
        QVERIFY(!m_cn.inTransaction());
    }

    // A transaction the database ended by itself leaves nothing to roll back: the failure is
    // still reported as false, never as an exception out of SQLExecute.
    void failureAfterTheTransactionEndedIsNoException()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        bool threw = false;
        // Starts as true, so that the check for false proves that SQLExecute returned a result.
        bool ok = true;
        try {
            // The statement ends the transaction SQLExecute began, so its commit fails.
            ok = SQLExecute(m_cn, QStringLiteral("ROLLBACK"), QStringLiteral("Quelle"), QStringLiteral("Insert"));
        } catch (...) {
            threw = true;
        }
        QVERIFY(!threw);
        QVERIFY(!ok);
        QVERIFY(!m_cn.inTransaction());
        // The connection must still be usable: this call begins and commits a transaction of its
        // own on it.
        QVERIFY(SQLExecute(m_cn, QStringLiteral("UPDATE Einstellungen SET Fehlerintervall = ?"), {33},
                           QStringLiteral("Einstellungen"), QStringLiteral("Update")));
    }

    void syntaxErrorWithDefaultFlag()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        // The closing bracket after the column name is left out on purpose, which gives a syntax
        // error before any row is touched.
        QVERIFY(!SQLExecute(m_cn, QStringLiteral("INSERT INTO Meldungsevent (Meldungstext VALUES (?)"),
                            {QStringLiteral("x")}, QStringLiteral("MeldungsEvent"), QStringLiteral("Insert")));
        QVERIFY(ErrorDialog::current()->errorValues().at(0).contains(QStringLiteral("syntax error")));
        // Relies on the slots before it leaving this table empty.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Meldungsevent")), 0);
    }

    void failureMessage_data()
    {
        QTest::addColumn<bool>("transaction");
        QTest::addColumn<QString>("message");
        // With a transaction the text closes with the action in capitals, "INSERT CANCELED !!".
        // Without one nothing was cancelled, and the text ends after the database's error and a
        // blank line.
        QTest::newRow("transaction") << true
                                     << QStringLiteral("Error during Insert : 'MeldungsEvent' !\r\n\r\ndisk I/O "
                                                       "error\r\n\r\nINSERT CANCELED !!");
        QTest::newRow("no transaction") << false
                                        << QStringLiteral("Error during Status update SMS : 'SMSStatus' !\r\n\r\n"
                                                          "disk I/O error\r\n\r\n");
    }

    void failureMessage()
    {
        QFETCH(bool, transaction);
        QFETCH(QString, message);
        const QString item = transaction ? QStringLiteral("MeldungsEvent") : QStringLiteral("SMSStatus");
        const QString action = transaction ? QStringLiteral("Insert") : QStringLiteral("Status update SMS");
        QCOMPARE(SQLFailureMessage(item, action, QStringLiteral("disk I/O error"), transaction), message);
    }

    void failedBeginIsReportedWithoutRollbackError()
    {
        DbConnection locker;
        locker.open(m_db);
        locker.beginTrans(); // holds the write lock
        DbConnection impatient;
        impatient.open(m_db);
        // The locked file must be reported at once instead of after a wait, since the lock is
        // released further down in this same function.
        impatient.execute(QStringLiteral("PRAGMA busy_timeout = 0"));
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        QVERIFY(!SQLExecute(impatient, QStringLiteral("UPDATE Einstellungen SET Sammelmeldung = 1"),
                            QStringLiteral("Einstellungen"), QStringLiteral("Update")));
        // A transaction that never began cannot be rolled back. An attempt to do so would add an
        // error of its own; a single dialog shows that the failed begin was the one thing
        // reported.
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        // Later slots write to the same file and need the lock to be free.
        locker.rollbackTrans();
    }

    void isRecordsetEmpty()
    {
        Recordset closed;
        // A record set that was never opened counts as empty and raises no error.
        QVERIFY(IsRecordsetEmpty(closed));
        Recordset none = m_cn.openRecordset(QStringLiteral("SELECT * FROM Meldungsevent WHERE ID < 0"),
                                            {}, Recordset::CursorType::Static);
        QVERIFY(IsRecordsetEmpty(none));
        Recordset rows = m_cn.openRecordset(QStringLiteral("SELECT ID FROM Quelle ORDER BY ID"), {},
                                            Recordset::CursorType::Static);
        QVERIFY(!IsRecordsetEmpty(rows));
        // Moves past the last record. The end is reached then, but the set still has records, so
        // being at the end alone must not count as empty.
        while (!rows.isEOF())
            rows.moveNext();
        QVERIFY(!IsRecordsetEmpty(rows));
        // After several calls, the line behind the signature still belongs to IsRecordsetEmpty's
        // argument.
        QVERIFY(ErrPtnr::callStackLines().at(1) == QStringLiteral("\tI_rsRecordset:\t[TYPE]"));
    }

    void clearRecordset()
    {
        Recordset rs = m_cn.openRecordset(QStringLiteral("SELECT ID FROM Quelle"), {}, Recordset::CursorType::Static);
        // A copy refers to the same record set, so it shows whether ClearRecordset closed that set
        // or merely let go of one reference.
        Recordset other = rs;
        ClearRecordset(rs);
        QVERIFY(!rs.isOpen());
        QVERIFY(!other.isOpen()); // closed, as the one object it was

        // This one has a field but was never opened, so there is nothing to close.
        Recordset memory;
        memory.appendField(QStringLiteral("a"));
        Recordset keeper = memory;
        ClearRecordset(memory); // closed already: only let go of
        // The cleared variable now stands for a fresh set without fields, while the other
        // reference keeps the old one with its field "a".
        QCOMPARE(memory.fieldCount(), 0);
        QCOMPARE(keeper.fieldCount(), 1);
        // Clearing a set that is already fresh must work as well.
        ClearRecordset(memory);
        QVERIFY(!memory.isOpen());
    }
};

QTEST_MAIN(TestSqlHelpers)
#include "tst_sqlhelpers.moc"
