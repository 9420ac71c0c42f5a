/*
 * Checks how delivery status codes become display texts and how an event table in a real database
 * file ends up in a five-column grid. The tests write rows through one shared connection, open a
 * record set with EventLog::query(), pass it to FillErrorGrid and read the cells back. Set-up
 * gives each run a fresh folder, database and error state, and tear-down undoes this in an order
 * that matters. Modal requests go to a handler that records and answers them, so a failing fill
 * can't leave the run waiting for a user.
 */
#include "DataGrid.h"
#include "ErrorDialog.h"
#include "DbConnection.h"
#include "DeliveryStatusText.h"
#include "ErrPtnr.h"
#include "FillErrorGrid.h"
#include "ModalSeam.h"
#include "ProgramFolder.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The event-log grid: status texts and filling from a record set.
class TestEventLog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and again for each data row,
    // so no row left by one case is seen by the next.
    void init();
    void cleanup();

    void statusTexts_data();
    void statusTexts();

    void fillsNewestFirstWithStatusTexts();
    void emptyTableGivesEmptyGrid();
    void closedRecordsetGivesEmptyGrid();
    void staticRecordsetIsReadFromItsFirstRow();
    void separatorInsideTextKeepsColumns_data();
    void separatorInsideTextKeepsColumns();
    void failureLeavesGridRedrawing();

private:
    void insertEvent(const QString &text, const QString &stamp, const QString &sms, const QString &eMail,
                     const QString &to);
    DataGrid *newGrid();

    // Owns the folder that holds the database file; resetting it deletes the folder, so the
    // connection is closed first.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_db;
    DbConnection m_cn;
    // Modal requests seen since init(). Tests of a successful fill expect it to stay empty.
    QList<ModalRequest> m_requests;
    std::unique_ptr<DataGrid> m_grid;
};

void TestEventLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check here returns from init() before the folder override and the connection are
    // set up.
    QVERIFY(m_dir->isValid());
    // The override comes before the database is made, so the program folder and the database path
    // below it agree from the start.
    ProgramFolder::overrideForTesting(m_dir->path());
    m_db = TestDatabase::make(m_dir->path() + QStringLiteral("/database/alarm.db"));
    m_cn.open(m_db);
    ErrPtnr::resetForTesting();
    m_requests.clear();
    // The handler captures this and outlives init(), which is why cleanup() replaces it with an
    // empty one.
    ModalSeam::setHandler([this](const ModalRequest &request) {
        m_requests.append(request);
        if (request.kind == ModalRequest::Kind::Dialog) {
            for (QPushButton *button : request.dialog->findChildren<QPushButton *>()) {
                // text() returns the caption with its mnemonic marker, so the ampersand has to be
                // part of the comparison.
                if (button->text() == QStringLiteral("E&xit Procedure"))
                    button->click();
            }
        }
        return MsgBoxResult::OK;
    });
}

void TestEventLog::cleanup()
{
    // Tear-down runs from user to resource: first the grid, then the connection, and the folder
    // last, since an open database file can prevent its removal on some platforms.
    m_grid.reset();
    m_cn.close();
    ModalSeam::setHandler({});
    ErrPtnr::resetForTesting();
    ProgramFolder::overrideForTesting(QString());
    m_dir.reset();
}

// The fixture keeps ownership. The returned pointer is valid until the next newGrid() call or
// cleanup(), and callers must not delete it.
DataGrid *TestEventLog::newGrid()
{
    m_grid = std::make_unique<DataGrid>();
    // Column order is what the cell checks rely on: index 0 is the time stamp, 1 the text, 2 and 3
    // the two statuses, 4 the recipients.
    m_grid->setColumns({QStringLiteral("Zeitstempel"), QStringLiteral("Meldung"), QStringLiteral("Status SMS"),
                        QStringLiteral("Status E-Mail"), QStringLiteral("Empfänger")});
    return m_grid.get();
}

// A null QString is stored as SQL NULL, while an empty but non-null one is not: QString() for the
// recipient gives NULL, "" gives an empty text. Statuses pass through toInt(), so text that isn't
// a number would be stored as 0.
void TestEventLog::insertEvent(const QString &text, const QString &stamp, const QString &sms, const QString &eMail,
                               const QString &to)
{
    m_cn.execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Status, Zeitstempel, StatusSMS, "
                                "StatusEMail, GesendetAn) VALUES (?, 0, ?, ?, ?, ?)"),
                 {text, stamp, sms.isNull() ? QVariant() : QVariant(sms.toInt()),
                  eMail.isNull() ? QVariant() : QVariant(eMail.toInt()), to.isNull() ? QVariant() : QVariant(to)});
}

void TestEventLog::statusTexts_data()
{
    // The column is a QVariant so that rows can vary the stored type as well as the value.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("sms");
    QTest::addColumn<QString>("eMail");

    QTest::newRow("new") << QVariant(0) << "neu" << "neu";
    QTest::newRow("first attempt") << QVariant(1) << "Wiederhlg. 1" << "Wiederhlg. 1";
    QTest::newRow("third attempt") << QVariant(3) << "Wiederhlg. 3" << "Wiederhlg. 3";
    QTest::newRow("last attempt") << QVariant(99) << "Wiederhlg. 99" << "Wiederhlg. 99";
    QTest::newRow("sent") << QVariant(100) << "gesendet" << "gesendet";
    // 997 has a meaning of its own only for e-mail; the SMS text treats it like any other number
    // and appends it to the retry wording.
    QTest::newRow("no SMTP settings") << QVariant(997) << "Wiederhlg. 997" << "keine SMTP Daten";
    QTest::newRow("not wanted") << QVariant(998) << "keine SMS" << "keine EMail";
    QTest::newRow("nobody on duty") << QVariant(999) << "keine Bereitschaft" << "keine Bereitschaft";
    QTest::newRow("send error") << QVariant(-1) << "Sendefehler" << "Sendefehler";
    // Only -1 counts as a send error. Other negative codes take the general path, so -7 is shown
    // as a number.
    QTest::newRow("unknown code") << QVariant(-7) << "Wiederhlg. -7" << "Wiederhlg. -7";
    // A null has no digits to append, which leaves the prefix with its trailing blank.
    QTest::newRow("null") << QVariant() << "Wiederhlg. " << "Wiederhlg. ";
    // From here on the value decides and not its type: 100.0 matches 100 and the text "999"
    // matches 999, whereas 2.5 matches no code and is shown unrounded.
    QTest::newRow("64-bit") << QVariant(qlonglong(998)) << "keine SMS" << "keine EMail";
    QTest::newRow("stored as real") << QVariant(100.0) << "gesendet" << "gesendet";
    QTest::newRow("fraction") << QVariant(2.5) << "Wiederhlg. 2.5" << "Wiederhlg. 2.5";
    QTest::newRow("stored as text") << QVariant(QStringLiteral("999")) << "keine Bereitschaft" << "keine Bereitschaft";
}

void TestEventLog::statusTexts()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, sms);
    QFETCH(QString, eMail);
    QCOMPARE(DeliveryStatus::smsText(stored), sms);
    QCOMPARE(DeliveryStatus::eMailText(stored), eMail);
}

void TestEventLog::fillsNewestFirstWithStatusTexts()
{
    // Events go in oldest first with rising time stamps, so the expected grid is the insertion
    // order reversed.
    insertEvent(QStringLiteral("Datei fehlt"), QStringLiteral("01.03.2024 10:00:00 "), QStringLiteral("5"),
                QStringLiteral("997"), QStringLiteral("Muster, Max "));
    insertEvent(QStringLiteral("Host weg"), QStringLiteral("01.03.2024 11:00:00 "), QStringLiteral("998"),
                QStringLiteral("998"), QString());
    // This row has NULL statuses and an empty recipient, the one before it a NULL recipient. Both
    // recipients are expected as an empty cell, and QString's comparison treats null and empty as
    // equal.
    insertEvent(QStringLiteral("Host zurück"), QStringLiteral("01.03.2024 12:00:00 "), QString(), QString(),
                QStringLiteral(""));

    DataGrid *grid = newGrid();
    Recordset rs = m_cn.openRecordset(EventLog::query());
    EventLog::FillErrorGrid(rs, *grid, QStringLiteral("SVMain"));

    QCOMPARE(grid->rows(), 3);
    QVERIFY(grid->redraw());
    QCOMPARE(grid->gridModel()->rowCount(), 3);
    const QStringList newest = {QStringLiteral("01.03.2024 12:00:00 "), QStringLiteral("Host zurück"),
                                QStringLiteral("Wiederhlg. "), QStringLiteral("Wiederhlg. "), QString()};
    const QStringList middle = {QStringLiteral("01.03.2024 11:00:00 "), QStringLiteral("Host weg"),
                                QStringLiteral("keine SMS"), QStringLiteral("keine EMail"), QString()};
    const QStringList oldest = {QStringLiteral("01.03.2024 10:00:00 "), QStringLiteral("Datei fehlt"),
                                QStringLiteral("Wiederhlg. 5"), QStringLiteral("keine SMTP Daten"),
                                QStringLiteral("Muster, Max ")};
    const QList<QStringList> expected = {newest, middle, oldest};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column)
            QCOMPARE(grid->cellText(row, column), expected.at(row).at(column));
    }
    QVERIFY(m_requests.isEmpty());
    // join() puts line breaks only between entries, so the closing \n in the pattern requires
    // another line after this one. The entry must still be listed once the fill has returned.
    QVERIFY(ErrPtnr::callStackLines().join(u'\n').contains(
        QStringLiteral(" [SVMain] Sub FillErrorGrid(recData As ADODB.Recordset, grdError As SSOleDBGrid)\n")));
}

void TestEventLog::emptyTableGivesEmptyGrid()
{
    DataGrid *grid = newGrid();
    // A leftover row of five tab-separated cells shows that the fill clears old content even when
    // it has nothing to add.
    grid->addItem(QStringLiteral("old\tline\tx\ty\tz"));
    Recordset rs = m_cn.openRecordset(EventLog::query());
    EventLog::FillErrorGrid(rs, *grid, QStringLiteral("frmError"));
    QCOMPARE(grid->rows(), 0);
    QVERIFY(grid->redraw());
    QVERIFY(m_requests.isEmpty());
}

void TestEventLog::closedRecordsetGivesEmptyGrid()
{
    insertEvent(QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("0"), QStringLiteral("0"), QString());
    DataGrid *grid = newGrid();
    grid->addItem(QStringLiteral("old\tline\tx\ty\tz"));
    Recordset rs = m_cn.openRecordset(EventLog::query());
    // The table does hold a row, so an empty grid here can only come from the record set being
    // closed.
    rs.close();
    EventLog::FillErrorGrid(rs, *grid, QStringLiteral("SVMain"));
    QCOMPARE(grid->rows(), 0);
    QVERIFY(grid->redraw());
    QVERIFY(m_requests.isEmpty());
}

void TestEventLog::staticRecordsetIsReadFromItsFirstRow()
{
    insertEvent(QStringLiteral("eins"), QStringLiteral("t1"), QStringLiteral("0"), QStringLiteral("0"), QString());
    insertEvent(QStringLiteral("zwei"), QStringLiteral("t2"), QStringLiteral("100"), QStringLiteral("100"), QString());
    DataGrid *grid = newGrid();
    Recordset rs = m_cn.openRecordset(EventLog::query(), {}, Recordset::CursorType::Static);
    // The cursor now stands on the last row, "eins". A fill that started from there would give one
    // row instead of two.
    rs.moveLast();
    EventLog::FillErrorGrid(rs, *grid, QStringLiteral("frmError"));
    QCOMPARE(grid->rows(), 2);
    QCOMPARE(grid->cellText(0, 1), QStringLiteral("zwei"));
    QCOMPARE(grid->cellText(0, 2), QStringLiteral("gesendet"));
    QCOMPARE(grid->cellText(1, 1), QStringLiteral("eins"));
}

void TestEventLog::separatorInsideTextKeepsColumns_data()
{
    QTest::addColumn<QVariantList>("row"); // Zeitstempel, Meldungstext, StatusSMS, StatusEMail, GesendetAn
    QTest::addColumn<QStringList>("cells");
    const QString stamp = QStringLiteral("01.03.2024 10:00:00 ");
    const QString to = QStringLiteral("Muster, Max ");
    // Unreplaced, the tab in this text would split five fields into six cells and push "neu" from
    // column 2 to column 3.
    QTest::newRow("event text") << QVariantList{stamp, QStringLiteral("Pfad\tmit Tab"), 0, 998, to}
                                << QStringList{stamp, QStringLiteral("Pfad mit Tab"), QStringLiteral("neu"),
                                               QStringLiteral("keine EMail"), to};
    QTest::newRow("time stamp") << QVariantList{QStringLiteral("01.03.2024\t10:00"), QStringLiteral("a"), 0, 0, to}
                                << QStringList{QStringLiteral("01.03.2024 10:00"), QStringLiteral("a"),
                                               QStringLiteral("neu"), QStringLiteral("neu"), to};
    QTest::newRow("recipients") << QVariantList{stamp, QStringLiteral("a"), 100, 100, QStringLiteral("Muster,\tMax")}
                                << QStringList{stamp, QStringLiteral("a"), QStringLiteral("gesendet"),
                                               QStringLiteral("gesendet"), QStringLiteral("Muster, Max")};
    // A status written as text is shown after "Wiederhlg. " as it is stored.
    QTest::newRow("status texts") << QVariantList{stamp, QStringLiteral("a"), QStringLiteral("x\ty"),
                                                  QStringLiteral("1\t2"), to}
                                  << QStringList{stamp, QStringLiteral("a"), QStringLiteral("Wiederhlg. x y"),
                                                 QStringLiteral("Wiederhlg. 1 2"), to};
}

// A field holding the grid's separator is shown with a blank in its place; the fields after it
// stay in their columns.
void TestEventLog::separatorInsideTextKeepsColumns()
{
    QFETCH(QVariantList, row);
    QFETCH(QStringList, cells);
    // The list is bound by position, so this column order must match the order of the values in
    // the data rows.
    m_cn.execute(QStringLiteral("INSERT INTO Meldungsevent (Zeitstempel, Meldungstext, StatusSMS, StatusEMail, "
                                "GesendetAn, Status) VALUES (?, ?, ?, ?, ?, 0)"),
                 row);
    DataGrid *grid = newGrid();
    Recordset rs = m_cn.openRecordset(EventLog::query());
    EventLog::FillErrorGrid(rs, *grid, QStringLiteral("SVMain"));
    QCOMPARE(grid->rows(), 1);
    for (int column = 0; column < cells.size(); ++column)
        QCOMPARE(grid->cellText(0, column), cells.at(column));
}

void TestEventLog::failureLeavesGridRedrawing()
{
    insertEvent(QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("0"), QStringLiteral("0"), QString());
    DataGrid *grid = newGrid();
    // A record set without the recipient column: the trap reports it under the holder's name.
    Recordset rs = m_cn.openRecordset(
        QStringLiteral("select ID, Meldungstext, Zeitstempel, StatusSMS, StatusEMail from Meldungsevent"));
    QStringList reported;
    // Replaces the handler from init() for this test. It writes to a local variable by reference,
    // so the fill has to run inside this function.
    ModalSeam::setHandler([&](const ModalRequest &request) {
        m_requests.append(request);
        if (request.kind == ModalRequest::Kind::Dialog) {
            // The values are copied before the button is clicked, while the dialog is still up.
            reported = ErrorDialog::current()->errorValues();
            for (QPushButton *button : request.dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("E&xit Procedure"))
                    button->click();
            }
        }
        return MsgBoxResult::OK;
    });
    EventLog::FillErrorGrid(rs, *grid, QStringLiteral("frmError"));
    // One failure must lead to exactly one request, neither swallowed nor repeated for further
    // fields.
    QCOMPARE(m_requests.size(), 1);
    QVERIFY(reported.contains(QStringLiteral("frmError")));
    QVERIFY(reported.contains(QStringLiteral("FillErrorGrid")));
    // Both the grid's own redraw flag and the widget's update flag must be on again after the
    // error path; otherwise the grid would stay frozen on screen.
    QVERIFY(grid->redraw());
    QVERIFY(grid->updatesEnabled());
}

// Supplies main() with the application object that the grid and dialogs need. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestEventLog)
#include "tst_eventlog.moc"
