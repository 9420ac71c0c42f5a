/*
 * Tests the editors for message definitions, staff and passwords from the user's side, down to
 * what ends up in the database. For each test init() creates a temporary program folder with its
 * own database and installs a recorder that answers the boxes and dialogs. A test then seeds rows,
 * opens a window, types and clicks through the EditorTest helpers and presses the window's save or
 * cancel button. The outcome is read back with separate SQL statements, from the recorded boxes
 * and from the change trackers behind gGridMess(), gGridStaff() and gGridPass(). cleanup() takes
 * the overrides back and fails the test if an error dialog appeared that the test did not account
 * for.
 */
#include "AdminWindows.h"
#include "ChildWindowRegistry.h"
#include "EditGrid.h"
#include "EditorGlobals.h"
#include "EditorTestSupport.h"
#include "ErrPtnr.h"
#include "FunctionsMess.h"
#include "GridDropDown.h"
#include "GridMouse.h"
#include "ModalRecorder.h"
#include "PasswordHash.h"
#include "ProgramFolder.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "clsGridChange.h"
#include "frmMess.h"
#include "frmPass.h"
#include "frmStaff.h"
#include "modAdminGlobal.h"

#include <QAbstractItemModelTester>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace EditorTest;

namespace {

// Compared by exact text: boxes() uses it to leave this question out of its result.
const QString DeleteQuestion = QStringLiteral("Delete selected Row ?");
const QString Incomplete = QStringLiteral("Bitte Ereignisdaten komplett ausfüllen (No, Text, Quelle, Auslöser, Aktion)");
const QString Discard = QStringLiteral("Wollen Sie die Änderungen wirklich verwerfen?");
const QString BadNumber = QStringLiteral("Bitte in der Spalte No. eine ganze Zahl ab 1 eintragen, nur aus Ziffern und "
                                         "ohne führende 0!");

// The three rows of seedMess() as messDump() prints them: number, text, source id, trigger, action
// id, SMS flag. In 5|Fuenf|1|/tmp/b|2|0 the source is 1, the action 2 and the flag off. Tests
// build their expectation by replacing a part of this string, so such a part has to be unique in
// it.
const QString MessRows = QStringLiteral("1|Eins|1|/tmp/a|1|1\n5|Fuenf|1|/tmp/b|2|0\n6|Sechs|7|10.0.0.1|6|0");

}

// The editors of message definitions, staff and passwords on a delivered database of their
// own, driven with keys and clicks; every box and dialog is answered through the modal seam.
class TestEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test does not run a slot ending in _data as a test. It calls it to fill the table for the
    // slot of the same name, which then runs once per row, with init() and cleanup() around each
    // row.
    void messSave_data();
    void messSave();
    void messLoadShowsNamesAndOffersActiveSources();
    void messSourceChangeClearsActionAndActionsStayWithinSource();
    void messTypedSourceCompletesFromTheList();
    void messSaveTakesIdsFromShownNames_data();
    void messSaveTakesIdsFromShownNames();
    void messHeaderClickKeepsGridWhenSaveFails();
    void messHeaderClickOnTextSortsAndReverses();
    void messLoadReportsEveryHundredRows();
    void messCancelAsksOnlyWithChanges();
    void messListOpensAndPicksWithTheMouse();
    void rowMenuDeletesWithTheQuestion_data();
    void rowMenuDeletesWithTheQuestion();
    void messRowMenuDropsAnIncompleteNewRow();

    void staffListsNumbersInNumericOrder();
    void staffNewPersonStoresDefaults();
    void staffServiceListComesFromTheSettingsFile();
    void staffWarnsAboutFutureRosterSlots_data();
    void staffWarnsAboutFutureRosterSlots();
    void staffSaveIsAllOrNothing();
    void staffFailedDeleteNamesThePerson();
    void staffSmsFlagWithoutDataWarnsAndStays();
    void staffColourDialog_data();
    void staffColourDialog();
    void staffNumberIsAWholeNumberFromOne_data();
    void staffNumberIsAWholeNumberFromOne();
    void staffStoredNumbersOutsideTheRuleAreStoredPeople();
    void staffRefusedDeleteKeepsTheTyping();

    void passMaskOrEmptyKeepsTheStoredPassword();
    void passFailedSaveStoresNothing();

    void menuEntriesOpenLoadedWindows();

private:
    QString databasePath() const { return m_folder->path() + QStringLiteral("/database/alarm.db"); }
    // Trimming removes the line break at the end of the output, but also blanks at the edges of
    // the result. A value whose own blanks matter must be wrapped in the statement, as the '[' and
    // ']' around Ausloeser do in one test.
    QString sql(const QString &statement) { return TestDatabase::sqlite3(databasePath(), statement).trimmed(); }
    QString messDump() { return sql(QStringLiteral("SELECT MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, AktionID, SMS FROM Meldung ORDER BY 1")); }
    // The order is that of text, since staff numbers are stored as text: 10 comes before 2.
    QString staffDump() { return sql(QStringLiteral("SELECT * FROM Personal ORDER BY lfdNr")); }
    void seedMess();
    void seedStaff();
    QStringList boxes() const;
    std::unique_ptr<frmMess> openMess();
    std::unique_ptr<frmStaff> openStaff();
    void runMessScript(frmMess &window, const QStringList &script);

    // Holds the database and, through the ProgramFolder override, whatever the editors look for in
    // the program folder. Resetting it deletes the folder from disk.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ModalRecorder> m_modal;
    // Watches the model of the window opened last and reports broken model rules as test failures
    // while the test edits the grid.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    int m_boxAnswer = -1; // -1: the box's default button
    // Acts as the user of a colour dialog. It may capture a test's local variables, so init()
    // empties it before the next test starts.
    std::function<void(QColorDialog &)> m_colourDialog;
    // Counts error dialogs. cleanup() expects 0, so a test that provokes one on purpose has to set
    // the count back itself.
    int m_errorDialogs = 0;
};

// Runs once before the first test. cleanup() does not undo these two settings, so they hold for
// the whole run.
void TestEditors::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Alarm"));
    PasswordHash::overrideIterationsForTesting(3);
}

void TestEditors::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // SQLite creates a missing database file but not a missing folder, so the folder has to exist
    // before the database is made.
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("database")));
    TestDatabase::make(databasePath());
    ProgramFolder::overrideForTesting(m_folder->path());
    gConnectionString = databasePath();
    ErrPtnr::resetForTesting();
    m_boxAnswer = -1;
    m_colourDialog = nullptr;
    m_errorDialogs = 0;
    // Stands in for the user whenever a box or dialog would wait for input. The lambda declares no
    // return type, so each of its returns has to yield the same type, int.
    m_modal = std::make_unique<ModalRecorder>([this](const ModalRequest &request) {
        // A set answer applies to every message box from then on, not just to the next one. Tests
        // therefore go back to -1 before a step whose boxes should get their default button.
        if (request.kind == ModalRequest::Kind::MessageBox && m_boxAnswer >= 0)
            return m_boxAnswer;
        if (request.kind == ModalRequest::Kind::Dialog && request.dialog) {
            if (request.dialog->objectName() == QLatin1String("ErrPtnr")) {
                // Counted rather than failed on the spot, since this runs inside the editor's own
                // code. The warning puts the recorded call stack into the test log, and the click
                // on the button lets the dialog finish as it would for a user.
                ++m_errorDialogs;
                qWarning("error dialog: %s", qPrintable(ErrPtnr::callStackLines().join(u'\n')));
                if (auto *b = request.dialog->findChild<QPushButton *>(QStringLiteral("cmdContinue2")))
                    b->click();
            } else if (auto *colour = qobject_cast<QColorDialog *>(request.dialog); colour && m_colourDialog) {
                // The driver calls accept() or reject() on the dialog itself. The 0 returned below
                // is the same in both cases, and staffColourDialog() still expects the new colour
                // after an accept().
                m_colourDialog(*colour);
            }
            return 0;
        }
        return ModalRecorder::defaultAnswer(request);
    });
}

// Runs after each test and each data row, also after a failure. The overrides live outside this
// object and would otherwise reach into the next test.
void TestEditors::cleanup()
{
    m_tester.reset();
    m_modal.reset();
    frmStaff::overrideNowForTesting({});
    // The observer set by messLoadReportsEveryHundredRows() refers to a local list of that test,
    // which is gone by now, so it must not be called again.
    setFillProgressObserverForTesting({});
    ProgramFolder::overrideForTesting(QString());
    m_folder.reset();
    // Comes last because a failing QCOMPARE returns at once and would skip any reset placed after
    // it.
    QCOMPARE(m_errorDialogs, 0);
}

// Returns the texts in the order shown, without the delete question. A test can thus delete rows
// and still compare with an empty list; tests about the question itself ask m_modal directly.
QStringList TestEditors::boxes() const
{
    QStringList texts;
    for (const ModalRequest &r : m_modal->of(ModalRequest::Kind::MessageBox))
        if (r.text != DeleteQuestion)
            texts << r.text;
    return texts;
}

void TestEditors::seedMess()
{
    // Source 1 is Datei with the actions 1 (erschienen) and 2 (verschwunden); source 7 is Ping
    // with the actions 6 (antwortet nicht mehr) and 7 (antwortet wieder). In the grid the numbers
    // 1, 5 and 6 are the rows 0, 1 and 2.
    sql(QStringLiteral("INSERT INTO Meldung VALUES (1,'Eins',1,'/tmp/a',1,1), (5,'Fuenf',1,'/tmp/b',2,0), "
                       "(6,'Sechs',7,'10.0.0.1',6,0)"));
    // Ties the INSERT above to the constant, so that changing one without the other shows up here
    // and not in some later comparison.
    QCOMPARE(messDump(), MessRows);
}

// Returns null if the window does not appear or does not load. QVERIFY cannot be used here, since
// it expands to a plain return and this function has a result. Callers check the pointer right
// away.
std::unique_ptr<frmMess> TestEditors::openMess()
{
    auto window = std::make_unique<frmMess>();
    window->show();
    // Mouse clicks need a window that is really on screen with its final geometry, so exposure is
    // awaited before the grid is filled.
    if (!QTest::qWaitForWindowExposed(window.get()) || !window->Form_Load())
        return nullptr;
    window->activateWindow();
    m_tester = std::make_unique<QAbstractItemModelTester>(window->grdMess()->model());
    // Drops what was recorded during loading, so boxes() starts from the test's first own action.
    m_modal->clear();
    return window;
}

// Plays lines of the form "verb row column text" on an open window. "edit + Text Neu" types Neu
// into the column Text of the new row, "delete 1" removes the second row, and "commit" and "save"
// take no arguments. Rows count from 0 and refer to the grid as the earlier lines left it.
void TestEditors::runMessScript(frmMess &window, const QStringList &script)
{
    EditGrid &grid = *window.grdMess();
    for (const QString &line : script) {
        const QString verb = line.section(u' ', 0, 0);
        const QString at = line.section(u' ', 1, 1);
        // The new row sits at index rows() and does not count until it is committed, so several
        // lines with + in a row fill the same one. After "delete 1" on three rows, + means row 2.
        const int row = at == QStringLiteral("+") ? grid.rows() : at.toInt();
        const QString column = line.section(u' ', 2, 2);
        // Takes everything from the fourth word on, so a text may contain blanks, such as "Datei
        // erschienen".
        const QString text = line.section(u' ', 3);
        if (verb == QStringLiteral("edit"))
            editCell(grid, row, column, text);
        else if (verb == QStringLiteral("pick"))
            pickFromList(grid, row, column, text);
        else if (verb == QStringLiteral("tick"))
            toggle(grid, row, column);
        else if (verb == QStringLiteral("set")) // as a paste or the accessibility interface writes a cell
            QVERIFY(grid.model()->setData(grid.model()->index(row, grid.columnIndex(column)), text));
        else if (verb == QStringLiteral("delete")) {
            // The click makes this row the current one, which Ctrl+Delete then removes. The delete
            // question gets its default answer as long as m_boxAnswer is -1.
            clickCell(grid, row, grid.columnIndex(QStringLiteral("Text")));
            press(grid, Qt::Key_Delete, Qt::ControlModifier);
        } else if (verb == QStringLiteral("commit"))
            QVERIFY(gGridMess()->CommitRowChanges());
        else if (verb == QStringLiteral("sql"))
            sql(line.section(u' ', 1));
        else if (verb == QStringLiteral("save"))
            QTest::mouseClick(window.cmdSave(), Qt::LeftButton);
        else
            QFAIL(qPrintable(QStringLiteral("unknown script line: ") + line));
        // A failed check in a helper returns only from that helper. Without this test the
        // remaining lines would run on a grid in an unexpected state and bury the first failure.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestEditors::messSave_data()
{
    // Each row gives the script to play, the messDump() expected afterwards, the expected box and
    // whether the save closes the window.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message"); // the start of the one message, empty for none
    QTest::addColumn<bool>("closed");

    // Adds a complete message with number 6, which seedMess() has already stored, so saving it
    // runs into the existing number.
    const QStringList newRow6{QStringLiteral("edit + No 6"), QStringLiteral("edit + Text Neu"),
                              QStringLiteral("pick + Quelle Datei"), QStringLiteral("pick + Aktion Datei erschienen"),
                              QStringLiteral("edit + Auslöser /tmp/c"), QStringLiteral("commit")};
    // Only the beginning of the box: the failed statement follows and is not compared beyond its
    // first word.
    const QString failedInsert6 = QStringLiteral("Anhängen des Satzes fehlgeschlagen! Meldungskennzeichen = 6\r\nINSERT");

    QTest::newRow("text edited in the first row")
        << QStringList{QStringLiteral("edit 0 Text Neu"), QStringLiteral("save")}
        << QString(MessRows).replace(QStringLiteral("Eins"), QStringLiteral("Neu")) << QString() << true;
    QTest::newRow("semicolon stays in its cell")
        << QStringList{QStringLiteral("edit 0 Text a;b"), QStringLiteral("save")}
        << QString(MessRows).replace(QStringLiteral("Eins"), QStringLiteral("a;b")) << QString() << true;
    // Succeeds only if the save runs its deletes before its inserts; the other way round, the
    // stored 5 would still block the new one. The new row was given no SMS flag, hence the 0 at
    // its end.
    QTest::newRow("delete No 5 and insert No 5 in one save")
        << QStringList{QStringLiteral("delete 1"), QStringLiteral("edit + No 5"), QStringLiteral("edit + Text Neu"),
                       QStringLiteral("pick + Quelle Datei"), QStringLiteral("pick + Aktion Datei erschienen"),
                       QStringLiteral("edit + Auslöser /tmp/c"), QStringLiteral("commit"), QStringLiteral("save")}
        << QStringLiteral("1|Eins|1|/tmp/a|1|1\n5|Neu|1|/tmp/c|1|0\n6|Sechs|7|10.0.0.1|6|0") << QString() << true;
    // The update has to find its record by the number that was loaded, 5, because the grid already
    // shows 7.
    QTest::newRow("No 5 renumbered to 7")
        << QStringList{QStringLiteral("edit 1 No 7"), QStringLiteral("save")}
        << QStringLiteral("1|Eins|1|/tmp/a|1|1\n6|Sechs|7|10.0.0.1|6|0\n7|Fuenf|1|/tmp/b|2|0") << QString() << true;
    // Row 1 shows 6 when it is deleted, yet the stored record behind it is 5. Deleting by the
    // shown number would remove Sechs instead.
    QTest::newRow("No 5 edited to 6, then deleted")
        << QStringList{QStringLiteral("edit 1 No 6"), QStringLiteral("commit"), QStringLiteral("delete 1"),
                       QStringLiteral("save")}
        << QStringLiteral("1|Eins|1|/tmp/a|1|1\n6|Sechs|7|10.0.0.1|6|0") << QString() << true;
    // Row 0 starts with the flag set and row 1 without, so one space clears the first and ticks
    // the second: 1 becomes 0 and 0 becomes 1.
    QTest::newRow("ticking and clearing the flags")
        << QStringList{QStringLiteral("tick 0 SMS"), QStringLiteral("tick 1 SMS"), QStringLiteral("save")}
        << QStringLiteral("1|Eins|1|/tmp/a|1|0\n5|Fuenf|1|/tmp/b|2|1\n6|Sechs|7|10.0.0.1|6|0") << QString() << true;
    QTest::newRow("duplicate number refused") << (QStringList(newRow6) << QStringLiteral("save")) << MessRows
                                              << failedInsert6 << false;
    // The delete of message 1 succeeds on its own. That it is back in the expected rows shows that
    // one save is one unit, undone as a whole when a later step fails.
    QTest::newRow("a delete before a failed insert is taken back")
        << (QStringList{QStringLiteral("delete 0")} << newRow6 << QStringLiteral("save")) << MessRows << failedInsert6
        << false;
    // The box names the number as typed, 5x, not the stored 5.
    QTest::newRow("a number that is no number")
        << QStringList{QStringLiteral("edit 1 No 5x"), QStringLiteral("save")} << MessRows
        << QStringLiteral("Ändern des Satzes fehlgeschlagen! Meldungskennzeichen = 5x\r\nUPDATE") << false;
    // The trigger refuses only the text boom, so the update of message 1 goes through and that of
    // message 5 fails. Expected are one box, which names 5, and the first update undone.
    QTest::newRow("second of three updates fails")
        << QStringList{QStringLiteral("sql CREATE TRIGGER boom BEFORE UPDATE ON Meldung WHEN NEW.Meldung = 'boom' "
                                      "BEGIN SELECT RAISE(ABORT, 'injected'); END"),
                       QStringLiteral("edit 0 Text A"), QStringLiteral("edit 1 Text boom"), QStringLiteral("edit 2 Text C"),
                       QStringLiteral("save")}
        << MessRows << QStringLiteral("Ändern des Satzes fehlgeschlagen! Meldungskennzeichen = 5\r\nUPDATE") << false;
}

void TestEditors::messSave()
{
    QFETCH(QStringList, script);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(bool, closed);
    seedMess();
    auto window = openMess();
    QVERIFY(window);
    runMessScript(*window, script);
    // The QVERIFY and QCOMPARE calls in runMessScript() do not leave this function, so the state
    // of the test is asked for before the database is compared.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(messDump(), stored);
    const QStringList shown = boxes();
    if (message.isEmpty()) {
        QCOMPARE(shown, QStringList());
    } else {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
    }
    QCOMPARE(!window->isVisible(), closed);
    if (!closed) {
        // The window keeps its rows and what it has to save, for another try.
        QVERIFY(gGridMess() && gGridMess()->HasChanged());
        QVERIFY(gGridMess()->grid() == window->grdMess());
    }
}

void TestEditors::messLoadShowsNamesAndOffersActiveSources()
{
    seedMess();
    // Switches Ping off. The row of message 6 must go on showing the name, while the drop-down may
    // offer only Datei.
    sql(QStringLiteral("UPDATE Quelle SET Aktiv = 0 WHERE ID = 7"));
    sql(QStringLiteral("UPDATE Meldung SET Ausloeser = '' WHERE MeldungsKennzeichen = 5"));
    sql(QStringLiteral("INSERT INTO Meldung VALUES (9,'Ohne Aktion',1,'/tmp/x',99,1)")); // no such action: not shown
    auto window = openMess();
    QVERIFY(window);
    EditGrid &grid = *window->grdMess();
    QCOMPARE(window->windowTitle(), QStringLiteral("Meldungen parametrieren"));
    QStringList captions;
    QStringList hidden;
    for (int c = 0; c < grid.cols(); ++c) {
        captions << grid.columnCaption(c);
        // Adds " locked" to the name of a hidden column that is also locked, so one list checks
        // both properties. ID comes out without the suffix: it is hidden but not locked.
        if (!grid.columnVisible(c))
            hidden << grid.columnName(c) + (grid.columnLocked(c) ? QStringLiteral(" locked") : QString());
    }
    QCOMPARE(captions, (QStringList{QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("Meldetext"),
                                    QStringLiteral("Quelle"), QStringLiteral("Auslöser"), QStringLiteral("Aktion"),
                                    QStringLiteral("QuelleID"), QStringLiteral("AktionID"), QStringLiteral("senden")}));
    QCOMPARE(hidden, (QStringList{QStringLiteral("ID"), QStringLiteral("QuelleID locked"), QStringLiteral("AktionID locked")}));
    QCOMPARE(grid.columnStyle(8), GridColumnStyle::CheckBox);
    // Four messages are stored, but the one with action 99 is left out.
    QCOMPARE(grid.rows(), 3);
    // The values are in the order of the captions above. The trigger was emptied in the database
    // and appears as a single blank.
    QCOMPARE(grid.rowValues(1), (QStringList{QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("Fuenf"),
                                             QStringLiteral("Datei"), QStringLiteral(" "), QStringLiteral("Datei verschwunden"),
                                             QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0")}));
    // The grid holds a set flag as -1, while the database holds 1.
    QCOMPARE(grid.cellText(0, QStringLiteral("SMS")), QStringLiteral("-1"));
    QCOMPARE(grid.cellText(2, QStringLiteral("Quelle")), QStringLiteral("Ping")); // inactive, still shown
    QCOMPARE(listRows(*window->ddwQuelle()), QStringList{QStringLiteral("Datei")});
    auto *label = window->findChild<QLabel *>(QStringLiteral("lblMess"));
    QVERIFY(label && label->buddy() == &grid);
    QCOMPARE(grid.model()->data(grid.model()->index(0, 2), Qt::AccessibleTextRole).toString(), QStringLiteral("Eins"));
    // The blank shown for an empty trigger goes back when another cell of the row changes.
    editCell(grid, 1, QStringLiteral("Text"), QStringLiteral("Neu"));
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    // The brackets keep the blank visible, since sql() would trim a bare one to nothing.
    QCOMPARE(sql(QStringLiteral("SELECT '[' || Ausloeser || ']' FROM Meldung WHERE MeldungsKennzeichen = 5")), QStringLiteral("[ ]"));
}

void TestEditors::messSourceChangeClearsActionAndActionsStayWithinSource()
{
    seedMess();
    auto window = openMess();
    QVERIFY(window);
    EditGrid &grid = *window->grdMess();
    // The list of actions belongs to the current row, so a cell of row 0 has to be current before
    // the list is read.
    clickCell(grid, 0, grid.columnIndex(QStringLiteral("Text")));
    QCOMPARE(listRows(*window->ddwAktion()),
             (QStringList{QStringLiteral("Datei erschienen"), QStringLiteral("Datei verschwunden"), QStringLiteral("Dateigröße geändert")}));
    // The source's id follows the pick at once. The action and its id are emptied by the time the
    // next click has left the source cell, and the list then offers the Ping actions.
    pickFromList(grid, 0, QStringLiteral("Quelle"), QStringLiteral("Ping"));
    QCOMPARE(grid.cellText(0, QStringLiteral("QuelleID")), QStringLiteral("7"));
    clickCell(grid, 0, grid.columnIndex(QStringLiteral("Aktion"))); // leaving the source cell
    QCOMPARE(grid.cellText(0, QStringLiteral("Aktion")), QString());
    QCOMPARE(grid.cellText(0, QStringLiteral("AktionID")), QString());
    QCOMPARE(listRows(*window->ddwAktion()),
             (QStringList{QStringLiteral("Rechner antwortet nicht mehr"), QStringLiteral("Rechner antwortet wieder")}));
    // An action of the file source is no action of a ping trigger.
    editCell(grid, 0, QStringLiteral("Aktion"), QStringLiteral("Datei erschienen"));
    // The name exists, but under source 1 while the row now has source 7, so no id is found and
    // the row counts as incomplete.
    QCOMPARE(grid.cellText(0, QStringLiteral("AktionID")), QString());
    QVERIFY(!gGridMess()->CommitRowChanges());
    QCOMPARE(boxes(), QStringList{Incomplete});
    QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).first().style, MsgBoxStyle::Exclamation);
    // Save must refuse the same incomplete row too, leaving the window open and the database as it
    // was.
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QCOMPARE(messDump(), MessRows);
    pickFromList(grid, 0, QStringLiteral("Aktion"), QStringLiteral("Rechner antwortet wieder"));
    // The 7 here is an action id. It only happens to equal the id of the source, which is why the
    // expected row has 7 twice.
    QCOMPARE(grid.cellText(0, QStringLiteral("AktionID")), QStringLiteral("7"));
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(messDump(), QString(MessRows).replace(QStringLiteral("1|Eins|1|/tmp/a|1|1"), QStringLiteral("1|Eins|7|/tmp/a|7|1")));
}

void TestEditors::messTypedSourceCompletesFromTheList()
{
    seedMess();
    auto window = openMess();
    QVERIFY(window);
    EditGrid &grid = *window->grdMess();
    int changes = 0;
    // Counts the signal to make sure that completing the text and filling in the id are announced
    // as a single change.
    connect(&grid, &EditGrid::change, this, [&] { ++changes; });
    const int quelle = grid.columnIndex(QStringLiteral("Quelle"));
    clickCell(grid, grid.rows(), quelle);
    // One letter typed without F2 is enough: p finds Ping whatever the case of the letter.
    QTest::keyClick(keyTarget(grid), 'p');
    // Reading at rows() still works, because the new row does not count before it is committed.
    QCOMPARE(grid.cellText(grid.rows(), quelle), QStringLiteral("Ping"));
    QCOMPARE(changes, 1);
    QCOMPARE(grid.cellText(grid.rows(), QStringLiteral("QuelleID")), QStringLiteral("7"));
    press(grid, Qt::Key_Return); // on to the next cell, which gets the new source's actions
    QCOMPARE(grid.col(), quelle + 1);
    QCOMPARE(listRows(*window->ddwAktion()),
             (QStringList{QStringLiteral("Rechner antwortet nicht mehr"), QStringLiteral("Rechner antwortet wieder")}));
    QCOMPARE(boxes(), QStringList());
}

// The hidden ids are what gets stored; a name that finds no source, or no action of the row's
// source, must not let the ids of an earlier choice through.
void TestEditors::messSaveTakesIdsFromShownNames_data()
{
    // The verb edit types into the cell, while set writes through the model without a cell editor.
    // Both ways are mixed so that neither can leave an old id behind.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("stored"); // empty: refused, nothing stored

    // Message 5 starts with source id 1. If that id survived the unknown name, the action typed
    // next would match source 1 and the row would be stored with a source it does not show.
    QTest::newRow("source set to no source's name, action typed again")
        << QStringList{QStringLiteral("set 1 Quelle Nirgends"), QStringLiteral("edit 1 Aktion Datei erschienen"),
                       QStringLiteral("save")}
        << QString();
    QTest::newRow("source typed as no source's name, action set again")
        << QStringList{QStringLiteral("edit 1 Quelle Nix"), QStringLiteral("set 1 Aktion Datei erschienen"),
                       QStringLiteral("save")}
        << QString();
    // Only the action is wrong here. The changed text makes sure the row has something to save, so
    // the refusal is not just a save without changes.
    QTest::newRow("action of the other source typed")
        << QStringList{QStringLiteral("edit 1 Text Neu"), QStringLiteral("edit 1 Aktion Rechner antwortet wieder"),
                       QStringLiteral("save")}
        << QString();
    // The new row is addressed as + and then as 3, the same row, since the three seeded rows are 0
    // to 2 and nothing has been committed yet.
    QTest::newRow("action of the other source set on a new row")
        << QStringList{QStringLiteral("edit + No 8"), QStringLiteral("edit + Text Neu"),
                       QStringLiteral("pick + Quelle Datei"), QStringLiteral("pick + Aktion Datei erschienen"),
                       QStringLiteral("edit + Auslöser /tmp/c"), QStringLiteral("set 3 Aktion Rechner antwortet wieder"),
                       QStringLiteral("save")}
        << QString();
    // Source and action change together, from 1 and 2 to 7 and 6, while the trigger /tmp/b stays
    // as it was.
    QTest::newRow("other source and its action picked")
        << QStringList{QStringLiteral("pick 1 Quelle Ping"), QStringLiteral("pick 1 Aktion Rechner antwortet nicht mehr"),
                       QStringLiteral("save")}
        << QString(MessRows).replace(QStringLiteral("5|Fuenf|1|/tmp/b|2|0"), QStringLiteral("5|Fuenf|7|/tmp/b|6|0"));
    // The source is switched off only after the window has loaded. Its name must still resolve to
    // id 7 when it is set directly, although the list does not offer inactive sources.
    QTest::newRow("inactive source and its action set by name")
        << QStringList{QStringLiteral("sql UPDATE Quelle SET Aktiv = 0 WHERE ID = 7"), QStringLiteral("set 0 Quelle Ping"),
                       QStringLiteral("set 0 Aktion Rechner antwortet wieder"), QStringLiteral("save")}
        << QString(MessRows).replace(QStringLiteral("1|Eins|1|/tmp/a|1|1"), QStringLiteral("1|Eins|7|/tmp/a|7|1"));
}

void TestEditors::messSaveTakesIdsFromShownNames()
{
    QFETCH(QStringList, script);
    QFETCH(QString, stored);
    seedMess();
    auto window = openMess();
    QVERIFY(window);
    runMessScript(*window, script);
    if (QTest::currentTestFailed())
        return;
    if (stored.isEmpty()) {
        // A refused row shows one box and stays in editing. The tracker has not taken it over, so
        // HasChanged() is still false at this point.
        QCOMPARE(boxes(), QStringList{Incomplete});
        QVERIFY(window->isVisible());
        QVERIFY(window->grdMess()->isRowEditing());
        QVERIFY(!gGridMess()->HasChanged());
        QCOMPARE(messDump(), MessRows);
    } else {
        QCOMPARE(boxes(), QStringList());
        QVERIFY(!window->isVisible());
        QCOMPARE(messDump(), stored);
    }
}

void TestEditors::messHeaderClickKeepsGridWhenSaveFails()
{
    seedMess();
    // Refuses just the text boom, so the save started by the header click fails for the edited
    // row.
    sql(QStringLiteral("CREATE TRIGGER boom BEFORE UPDATE ON Meldung WHEN NEW.Meldung = 'boom' BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    auto window = openMess();
    QVERIFY(window);
    EditGrid &grid = *window->grdMess();
    editCell(grid, 1, QStringLiteral("Text"), QStringLiteral("boom"));
    // A click on this header saves before it reloads. The edit is still in the open cell editor,
    // so it must first be committed for the save to see it.
    clickHeader(grid, grid.columnIndex(QStringLiteral("Auslöser")));
    QCOMPARE(boxes().size(), 1);
    QVERIFY(boxes().first().startsWith(QStringLiteral("Ändern des Satzes fehlgeschlagen! Meldungskennzeichen = 5")));
    // A reload would have brought Fuenf back. Finding boom shows that the grid was left alone
    // after the failed save.
    QCOMPARE(column(grid, QStringLiteral("Text")), (QStringList{QStringLiteral("Eins"), QStringLiteral("boom"), QStringLiteral("Sechs")}));
    QVERIFY(gGridMess()->HasChanged());
    QCOMPARE(messDump(), MessRows);
    // Once the save goes through, the click reloads.
    sql(QStringLiteral("DROP TRIGGER boom"));
    // Forgets the box of the failed attempt, so the comparison below covers only the second click.
    m_modal->clear();
    clickHeader(grid, grid.columnIndex(QStringLiteral("Auslöser")));
    QCOMPARE(boxes(), QStringList());
    QVERIFY(!gGridMess()->HasChanged());
    QCOMPARE(messDump(), QString(MessRows).replace(QStringLiteral("Fuenf"), QStringLiteral("boom")));
    QCOMPARE(column(grid, QStringLiteral("No")), (QStringList{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("6")}));
}

void TestEditors::messHeaderClickOnTextSortsAndReverses()
{
    seedMess();
    auto window = openMess();
    QVERIFY(window);
    EditGrid &grid = *window->grdMess();
    clickHeader(grid, 2);
    QCOMPARE(column(grid, QStringLiteral("Text")), (QStringList{QStringLiteral("Eins"), QStringLiteral("Fuenf"), QStringLiteral("Sechs")}));
    clickHeader(grid, 2);
    // The seeded texts are in the same order as their numbers, so it is the second click, with
    // Sechs on top, that tells sorting by text from sorting by number.
    QCOMPARE(column(grid, QStringLiteral("Text")), (QStringList{QStringLiteral("Sechs"), QStringLiteral("Fuenf"), QStringLiteral("Eins")}));
    clickHeader(grid, 1); // another column: saved and reloaded in the current order
    QCOMPARE(column(grid, QStringLiteral("Text")), (QStringList{QStringLiteral("Sechs"), QStringLiteral("Fuenf"), QStringLiteral("Eins")}));
    // The order is kept outside the window, as an SQL clause that the reload after the click on No
    // uses again.
    QCOMPARE(gOrderBy, QStringLiteral(" ORDER BY Meldung DESC"));
    QCOMPARE(boxes(), QStringList());
}

void TestEditors::messLoadReportsEveryHundredRows()
{
    // Generates the messages 1 to 250 in one statement, all with source 1 and action 1, so that
    // each of them is shown.
    sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
                       "INSERT INTO Meldung SELECT i, 'Meldung ' || i, 1, '/tmp/' || i, 1, 0 FROM n"));
    QList<qint32> reported;
    // Has to be set before openMess(), since the reports come while the window loads. cleanup()
    // removes it again.
    setFillProgressObserverForTesting([&](qint32 value) { reported << value; });
    auto window = openMess();
    QVERIFY(window);
    // Reports come at full hundreds only; the remaining 50 rows cause none.
    QCOMPARE(reported, (QList<qint32>{100, 200}));
    QCOMPARE(window->grdMess()->rows(), 250);
    QCOMPARE(window->grdMess()->cellText(249, QStringLiteral("Text")), QStringLiteral("Meldung 250"));
}

void TestEditors::messCancelAsksOnlyWithChanges()
{
    seedMess();
    auto window = openMess();
    QVERIFY(window);
    // Nothing was changed, so the window closes without a question.
    QTest::mouseClick(window->cmdCancel(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(boxes(), QStringList());

    window = openMess();
    QVERIFY(window);
    // The delete is only noted by the tracker, which is enough for cancel to ask. Its own question
    // is answered by the default button and is not part of boxes().
    selectRow(*window->grdMess(), 0);
    press(*window->grdMess(), Qt::Key_Delete);
    // The Cancel answers the discard question and so keeps the window open; the OK further down
    // lets it close. Neither path may touch the stored messages.
    m_boxAnswer = MsgBoxResult::Cancel;
    QTest::mouseClick(window->cmdCancel(), Qt::LeftButton);
    QCOMPARE(boxes(), QStringList{Discard});
    QVERIFY(window->isVisible());
    m_boxAnswer = MsgBoxResult::OK;
    QTest::mouseClick(window->cmdCancel(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(messDump(), MessRows);
}

// ---- staff ----

void TestEditors::seedStaff()
{
    // Inserted in the order 2, 10, 1, so a sorted grid cannot come from the order of insertion.
    // Once loaded, rows 0, 1 and 2 are persons 1, 2 and 10. Person 10 has no telephone, service or
    // e-mail address, and the colour 65280 of person 2 is pure green.
    sql(QStringLiteral("INSERT INTO Personal (lfdNr, Vorname, Name, Strasse, PLZ, Ort, fon, SMS_Anbieter, SMSAktiv, "
                       "EMailAdresse, EMailAktiv, ColBed) VALUES "
                       "('2','Berta','B','S2','22222','O2','0172','D1',1,'b@x',0,65280),"
                       "('10','Carl','C','S10','10101','O10','','',0,'',0,1),"
                       "('1','Anna','A','S1','11111','O1','0171','D1',0,'a@x',1,255)"));
}

// Works like openMess(), for the staff window: null on failure, and the recorder is emptied once
// loading is done.
std::unique_ptr<frmStaff> TestEditors::openStaff()
{
    auto window = std::make_unique<frmStaff>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()) || !window->Form_Load())
        return nullptr;
    window->activateWindow();
    m_tester = std::make_unique<QAbstractItemModelTester>(window->grdStaff()->model());
    m_modal->clear();
    return window;
}

// The action's list opened with the button of its cell and a row clicked: the id follows the name
// and the save stores the one change.
void TestEditors::messListOpensAndPicksWithTheMouse()
{
    seedMess();
    auto window = openMess();
    QVERIFY(window);
    EditGrid &grid = *window->grdMess();
    int changes = 0;
    connect(&grid, &EditGrid::change, this, [&] { ++changes; });
    clickCell(grid, 0, grid.columnIndex(QStringLiteral("Aktion")));
    GridMouse::clickDropButton(grid);
    QVERIFY(window->ddwAktion()->isDroppedDown());
    QCOMPARE(listRows(*window->ddwAktion()), (QStringList{QStringLiteral("Datei erschienen"), QStringLiteral("Datei verschwunden"),
                                                          QStringLiteral("Dateigröße geändert")}));
    GridMouse::clickListRow(*window->ddwAktion(), QStringLiteral("Datei verschwunden"));
    QVERIFY(!window->ddwAktion()->isDroppedDown());
    QCOMPARE(grid.cellText(0, QStringLiteral("Aktion")), QStringLiteral("Datei verschwunden"));
    QCOMPARE(grid.cellText(0, QStringLiteral("AktionID")), QStringLiteral("2"));
    // The pick sets both the name and the hidden id but must be announced once.
    QCOMPARE(changes, 1);
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    // The part replaced contains the action and the SMS flag: the action goes from 1 to 2 and the
    // flag stays 1.
    QCOMPARE(messDump(), QString(MessRows).replace(QStringLiteral("/tmp/a|1|1"), QStringLiteral("/tmp/a|2|1")));
    QCOMPARE(boxes(), QStringList());
}

// "Zeile löschen" in a row's context menu asks the delete question of the Delete key; the row
// goes into the tracker's deletes only when it is answered with OK.
void TestEditors::rowMenuDeletesWithTheQuestion_data()
{
    QTest::addColumn<bool>("staff");
    QTest::addColumn<bool>("onHeader");
    QTest::addColumn<int>("answer");
    // The four rows try both editors with OK and with Cancel, and open the menu from the row
    // header as well as from a cell.
    QTest::newRow("message, header, OK") << false << true << int(MsgBoxResult::OK);
    QTest::newRow("message, cell, Cancel") << false << false << int(MsgBoxResult::Cancel);
    QTest::newRow("staff, cell, OK") << true << false << int(MsgBoxResult::OK);
    QTest::newRow("staff, header, Cancel") << true << true << int(MsgBoxResult::Cancel);
}

void TestEditors::rowMenuDeletesWithTheQuestion()
{
    QFETCH(bool, staff);
    QFETCH(bool, onHeader);
    QFETCH(int, answer);
    // Only one of the two windows is opened. Both pointers are declared out here so that the
    // window lives until the end of the test.
    std::unique_ptr<frmMess> mess;
    std::unique_ptr<frmStaff> people;
    if (staff) {
        seedStaff();
        people = openStaff();
        QVERIFY(people);
    } else {
        seedMess();
        mess = openMess();
        QVERIFY(mess);
    }
    EditGrid &grid = staff ? *people->grdStaff() : *mess->grdMess();
    // Taken only after the window has loaded, since the tracker belongs to the open editor.
    clsGridChange &tracker = staff ? *gGridStaff() : *gGridMess();
    const QString before = staff ? staffDump() : messDump();
    // The row's values are remembered because a row count alone would not show whether the right
    // row went.
    const QStringList removedRow = grid.rowValues(1);
    m_boxAnswer = answer;
    if (onHeader)
        GridMouse::rightClickRowHeader(grid, 1);
    else
        GridMouse::rightClickCell(grid, 1, 2);
    QMenu *menu = GridMouse::shownMenu();
    QVERIFY(menu);
    GridMouse::clickEntry(menu, QStringLiteral("Zeile löschen"));
    const QList<ModalRequest> asked = m_modal->of(ModalRequest::Kind::MessageBox);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, DeleteQuestion);
    const bool deleted = answer == MsgBoxResult::OK;
    QCOMPARE(grid.rows(), deleted ? 2 : 3);
    QCOMPARE(grid.rowValues(1) == removedRow, !deleted);
    QCOMPARE(tracker.GetDeleted().recordCount(), deleted ? 1 : 0);
    QCOMPARE(tracker.HasChanged(), deleted);
    // Back to the default button, so the chosen answer cannot reach a box shown by the save.
    m_boxAnswer = -1;
    QTest::mouseClick(staff ? people->cmdSave() : mess->cmdSave(), Qt::LeftButton);
    const QString after = staff ? staffDump() : messDump();
    QCOMPARE(after == before, !deleted);
    // sql() trims the last line break, so three rows contain two breaks. After one delete there is
    // one left, after a refused one still two.
    QCOMPARE(after.count(u'\n'), before.count(u'\n') - (deleted ? 1 : 0));
}

// A new row begun and left incomplete cannot be left for another row; its own context menu drops
// it, after the same question, and nothing remains to save.
void TestEditors::messRowMenuDropsAnIncompleteNewRow()
{
    seedMess();
    auto window = openMess();
    QVERIFY(window);
    EditGrid &grid = *window->grdMess();
    // Index 3, behind the three seeded rows. It stays the new row's index during the whole test,
    // because that row is never committed.
    const int addRow = grid.rows();
    editCell(grid, addRow, QStringLiteral("No"), QStringLiteral("9"));
    // The right click would make row 0 current. Leaving the incomplete row is refused, so the box
    // appears, no menu opens and the current row stays.
    GridMouse::rightClickCell(grid, 0, 2);
    QCOMPARE(boxes(), QStringList{Incomplete});
    QVERIFY(!GridMouse::shownMenu());
    QCOMPARE(grid.row(), addRow);
    GridMouse::rightClickRowHeader(grid, addRow);
    QMenu *menu = GridMouse::shownMenu();
    QVERIFY(menu);
    GridMouse::clickEntry(menu, QStringLiteral("Zeile löschen"));
    QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).last().text, DeleteQuestion);
    // The count is the same as before because the row had never been part of it. That it is gone
    // shows in its empty number cell and in the end of row editing.
    QCOMPARE(grid.rows(), addRow);
    QCOMPARE(grid.cellText(addRow, QStringLiteral("No")), QString());
    QVERIFY(!grid.isRowEditing());
    QVERIFY(!gGridMess()->HasChanged());
    QTest::mouseClick(window->cmdCancel(), Qt::LeftButton); // nothing to discard: no question
    QVERIFY(!window->isVisible());
    // Still the one box from the right click: the delete question is filtered out, and cancel
    // asked nothing.
    QCOMPARE(boxes(), QStringList{Incomplete});
    QCOMPARE(messDump(), MessRows);
}

void TestEditors::staffListsNumbersInNumericOrder()
{
    seedStaff();
    auto window = openStaff();
    QVERIFY(window);
    EditGrid &grid = *window->grdStaff();
    QCOMPARE(window->windowTitle(), QStringLiteral("Personal"));
    // Sorted as text the order would be 1, 10, 2.
    QCOMPARE(column(grid, QStringLiteral("lfdNr")), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("10")}));
    QCOMPARE(column(grid, QStringLiteral("ID")), column(grid, QStringLiteral("lfdNr")));
    // Values in the order of persons 1, 2 and 10. Only person 2 has SMS stored as 1, which the
    // grid holds as -1.
    QCOMPARE(column(grid, QStringLiteral("SMSAktiv")), (QStringList{QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("0")}));
    QCOMPARE(column(grid, QStringLiteral("EMailAktiv")), (QStringList{QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("0")}));
    QStringList captions;
    for (int c = 0; c < grid.cols(); ++c)
        captions << grid.columnCaption(c);
    QCOMPARE(captions, (QStringList{QStringLiteral("No."), QStringLiteral("Vorname"), QStringLiteral("Name"),
                                    QStringLiteral("Strasse"), QStringLiteral("PLZ"), QStringLiteral("Ort"),
                                    QStringLiteral("Telefon"), QStringLiteral("SMS Dienst"), QStringLiteral("SMS"),
                                    QStringLiteral("E-Mail Adresse"), QStringLiteral("E-Mail"), QStringLiteral("Farbe"),
                                    QStringLiteral("ID")}));
    QVERIFY(!grid.columnVisible(grid.columnIndex(QStringLiteral("ID"))));
    QVERIFY(!grid.columnLocked(grid.columnIndex(QStringLiteral("ID"))));
    QCOMPARE(grid.columnStyle(grid.columnIndex(QStringLiteral("ColBed"))), GridColumnStyle::Button);
    auto *label = window->findChild<QLabel *>(QStringLiteral("lblStaff"));
    QVERIFY(label && label->buddy() == &grid);
}

void TestEditors::staffNewPersonStoresDefaults()
{
    auto window = openStaff();
    QVERIFY(window);
    EditGrid &grid = *window->grdStaff();
    QCOMPARE(grid.rows(), 0);
    // Each entry is a column name and the text for it, split at the first blank. The town is left
    // out on purpose.
    const QStringList cells{QStringLiteral("lfdNr 7"), QStringLiteral("Vorname Dora"), QStringLiteral("Name D"),
                            QStringLiteral("Strasse S7"), QStringLiteral("PLZ 77777")};
    for (const QString &cell : cells)
        editCell(grid, grid.rows(), cell.section(u' ', 0, 0), cell.section(u' ', 1));
    // Without a town the row cannot be left.
    QVERIFY(!gGridStaff()->CommitRowChanges());
    QCOMPARE(boxes(), QStringList{QStringLiteral("Bitte Personaldaten komplett ausfüllen (No, Vorname, Name, Strasse, PLZ, Ort)")});
    editCell(grid, grid.rows(), QStringLiteral("Ort"), QStringLiteral("O7"));
    // Ticked and cleared again, the flag has to be stored as 0.
    toggle(grid, grid.rows(), QStringLiteral("EMailAktiv"));
    toggle(grid, grid.rows(), QStringLiteral("EMailAktiv"));
    m_modal->clear();
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(boxes(), QStringList());
    // Telephone, service and e-mail address stay empty and both flags are 0. The last three values
    // were never typed; they are the defaults stored for a new person.
    QCOMPARE(staffDump(), QStringLiteral("7|Dora|D|S7|77777|O7|||0||0|1|1|1"));
}

void TestEditors::staffServiceListComesFromTheSettingsFile()
{
    // Written before the window opens. The list has to show the entries of the section Services in
    // their order, without the numbers in front.
    writeFile(m_folder->path() + QStringLiteral("/SMS.ini"),
              "[Services]\r\n1=D1\r\n2=Vodafone\r\n3=O2\r\n\r\n[D1]\r\nType=smstools\r\n");
    writeFile(m_folder->path() + QStringLiteral("/SMS.state"), "queue=4\n");
    // Lists the files directly in the program folder; the database lies in a subfolder and is not
    // included. The comparison at the end shows that opening and closing the window created and
    // removed nothing there.
    const QStringList before = QDir(m_folder->path()).entryList(QDir::Files);
    auto window = openStaff();
    QVERIFY(window);
    QCOMPARE(listRows(*window->ddwSMS()), (QStringList{QStringLiteral("D1"), QStringLiteral("Vodafone"), QStringLiteral("O2")}));
    QCOMPARE(window->grdStaff()->columnDropDown(window->grdStaff()->columnIndex(QStringLiteral("SMS_Anbieter"))),
             window->ddwSMS());
    window->close();
    // Destroys the window before the files are checked, so that anything written on the way out
    // would be noticed as well.
    window.reset();
    QCOMPARE(readFile(m_folder->path() + QStringLiteral("/SMS.state")), QByteArray("queue=4\n"));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), before);
}

void TestEditors::staffWarnsAboutFutureRosterSlots_data()
{
    QTest::addColumn<bool>("renumber");
    QTest::newRow("delete") << false;
    QTest::newRow("renumber") << true;
}

void TestEditors::staffWarnsAboutFutureRosterSlots()
{
    QFETCH(bool, renumber);
    seedStaff();
    // Fixes the time the editor takes as now, so that past and future slots do not depend on the
    // day of the run.
    frmStaff::overrideNowForTesting([] { return QDateTime(QDate(2030, 6, 1), QTime(10, 40)); });
    // Person 2 appears in five of the six slots, as Bediener, as Elektriker or as both, and the
    // warning has to speak of three. The slot in 2029 lies in the past, and the last one names
    // only the persons 1 and 10.
    sql(QStringLiteral("INSERT INTO Einsatz (Datum, Uhrzeit, Bediener, Elektriker) VALUES "
                       "('2030-06-01','10:00','2','0'), ('2030-06-01','10:30','2','0'), ('2030-06-01','11:00','0','2'), "
                       "('2030-07-01','00:00','2','2'), ('2029-01-01','00:00','2','0'), ('2030-07-02','00:00','1','10')"));
    const QString roster = sql(QStringLiteral("SELECT * FROM Einsatz ORDER BY 1, 2"));
    auto window = openStaff();
    QVERIFY(window);
    EditGrid &grid = *window->grdStaff();
    if (renumber) {
        editCell(grid, 1, QStringLiteral("lfdNr"), QStringLiteral("7"));
        press(grid, Qt::Key_Tab); // leaves the cell
    } else {
        selectRow(grid, 1);
        press(grid, Qt::Key_Delete);
    }
    const QString consequence = renumber ? QStringLiteral("Mit der neuen Nummer verweisen diese Einsatzzeiten auf niemanden.")
                                         : QStringLiteral("Nach dem Löschen verweisen diese Einsatzzeiten auf niemanden.");
    // Exactly one box in both cases. The first sentence is shared and names the old number, 2,
    // even when the person gets a new one.
    QCOMPARE(boxes(), QStringList{QStringLiteral("Die Person Nr. 2 ist im Einsatzplan noch für 3 künftige Einsatzzeiten "
                                                 "eingetragen. ") + consequence});
    // Deleting person 10 (no future slot of its own beyond one) warns for its slot only.
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    // In text order the new number 7 comes after 10.
    QCOMPARE(sql(QStringLiteral("SELECT group_concat(lfdNr, ',') FROM (SELECT lfdNr FROM Personal ORDER BY lfdNr)")),
             renumber ? QStringLiteral("1,10,7") : QStringLiteral("1,10"));
    QCOMPARE(sql(QStringLiteral("SELECT * FROM Einsatz ORDER BY 1, 2")), roster); // the roster is not rewritten
}

void TestEditors::staffSaveIsAllOrNothing()
{
    seedStaff();
    const QString before = staffDump();
    auto window = openStaff();
    QVERIFY(window);
    EditGrid &grid = *window->grdStaff();
    selectRow(grid, 0);
    press(grid, Qt::Key_Delete); // person 1
    // After the delete above, row 0 is person 2. The number 10 belongs to Carl, so the update
    // fails once the delete has already run.
    editCell(grid, 0, QStringLiteral("lfdNr"), QStringLiteral("10")); // person 2 onto an existing number
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    // The box gives the number the person was meant to get, not the stored 2.
    QCOMPARE(boxes(), QStringList{QStringLiteral("Ändern des Satzes fehlgeschlagen! Pers.Nr. = 10")});
    QVERIFY(window->isVisible());
    QCOMPARE(staffDump(), before);
    // The grid keeps both the removal of person 1 and the duplicate number, so the user can
    // correct the entry without repeating the rest.
    QCOMPARE(column(grid, QStringLiteral("lfdNr")), (QStringList{QStringLiteral("10"), QStringLiteral("10")}));
    QVERIFY(gGridStaff()->HasChanged());
    // Corrected, the same save goes through with the delete.
    m_modal->clear();
    editCell(grid, 0, QStringLiteral("lfdNr"), QStringLiteral("3"));
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QCOMPARE(boxes(), QStringList());
    QVERIFY(!window->isVisible());
    QCOMPARE(sql(QStringLiteral("SELECT lfdNr || ':' || Vorname FROM Personal ORDER BY lfdNr")),
             QStringLiteral("10:Carl\n3:Berta"));
}

void TestEditors::staffFailedDeleteNamesThePerson()
{
    seedStaff();
    // Person 2 can be deleted and person 10 cannot, so the failure comes at the second of two
    // deletes.
    sql(QStringLiteral("CREATE TRIGGER boom BEFORE DELETE ON Personal WHEN OLD.lfdNr = '10' "
                       "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    const QString before = staffDump();
    auto window = openStaff();
    QVERIFY(window);
    EditGrid &grid = *window->grdStaff();
    editCell(grid, 0, QStringLiteral("Vorname"), QStringLiteral("Anja")); // an update after the deletes
    selectRow(grid, 1);
    press(grid, Qt::Key_Delete);
    selectRow(grid, 1); // person 10 slid up
    press(grid, Qt::Key_Delete);
    QCOMPARE(grid.rows(), 1);
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    // Has to name the person whose delete failed, not the first one in the list.
    QCOMPARE(boxes(), QStringList{QStringLiteral("Löschen des Satzes fehlgeschlagen! Pers.Nr. = 10")});
    QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).last().style, MsgBoxStyle::OKOnly);
    QVERIFY(window->isVisible());
    // The delete of person 2 had succeeded by then and has to be undone too, and the new first
    // name must not be stored.
    QCOMPARE(staffDump(), before);
}

void TestEditors::staffSmsFlagWithoutDataWarnsAndStays()
{
    seedStaff();
    auto window = openStaff();
    QVERIFY(window);
    EditGrid &grid = *window->grdStaff();
    toggle(grid, 2, QStringLiteral("SMSAktiv")); // person 10 has neither telephone nor service
    // The check comes when the cell is left, so Tab is what brings up the box.
    press(grid, Qt::Key_Tab);
    QCOMPARE(boxes(), QStringList{QStringLiteral("Wenn SMS aktiviert ist, muss in der Spalte SMS Dienst und in der "
                                                 "Spalte Telefon ein Eintrag vorhanden sein!")});
    // The box is only a warning: the flag stays set.
    QCOMPARE(grid.cellText(2, QStringLiteral("SMSAktiv")), QStringLiteral("-1"));
    toggle(grid, 2, QStringLiteral("EMailAktiv"));
    press(grid, Qt::Key_Tab);
    QCOMPARE(boxes().size(), 2);
    QCOMPARE(boxes().last(), QStringLiteral("Wenn EMail aktiviert ist, muss in der Spalte EMail-Adresse ein Eintrag vorhanden sein!"));
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    // The save goes through in spite of both warnings. The two flags are joined as text, so 11
    // means that both are stored as 1.
    QCOMPARE(sql(QStringLiteral("SELECT SMSAktiv || EMailAktiv FROM Personal WHERE lfdNr = '10'")), QStringLiteral("11"));
}

void TestEditors::staffColourDialog_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestEditors::staffColourDialog()
{
    QFETCH(bool, confirm);
    seedStaff();
    auto window = openStaff();
    QVERIFY(window);
    EditGrid &grid = *window->grdStaff();
    QColor shown;
    m_colourDialog = [&](QColorDialog &dialog) {
        shown = dialog.currentColor();
        dialog.setCurrentColor(QColor(10, 20, 30));
        if (confirm)
            dialog.accept();
        else
            dialog.reject();
    };
    const int colour = grid.columnIndex(QStringLiteral("ColBed"));
    int asked = 0;
    // A copy of the driver above, wrapped in one that counts. The count shows that a single click
    // opens the dialog exactly once.
    const auto countingDriver = m_colourDialog;
    m_colourDialog = [&](QColorDialog &dialog) {
        ++asked;
        countingDriver(dialog);
    };
    clickCell(grid, 1, colour); // the button of the cell
    QCOMPARE(asked, 1);
    // The dialog has to start with the colour of the cell. The lowest byte is red, the next green
    // and the third blue: 65280 is 255 * 256, so only green is set.
    QCOMPARE(shown, QColor(0, 255, 0)); // 65280 = green
    // Red 10, green 20 and blue 30 give 10 + 5120 + 1966080 = 1971210. After a cancel the old
    // number has to remain.
    const QString expected = confirm ? QString::number(10 + 256 * 20 + 65536 * 30) : QStringLiteral("65280");
    QCOMPARE(grid.cellText(1, colour), expected);
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QCOMPARE(sql(QStringLiteral("SELECT ColBed FROM Personal WHERE lfdNr = '2'")), expected);
    QCOMPARE(boxes(), QStringList());
}

void TestEditors::staffNumberIsAWholeNumberFromOne_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0: the roster's nobody") << QStringLiteral("0") << false;
    QTest::newRow("letters") << QStringLiteral("abc") << false;
    QTest::newRow("leading blank") << QStringLiteral(" 7") << false;
    QTest::newRow("trailing blank") << QStringLiteral("7 ") << false;
    QTest::newRow("leading zero") << QStringLiteral("07") << false;
    QTest::newRow("shaped like a new row's key") << QStringLiteral("5New") << false;
    QTest::newRow("negative") << QStringLiteral("-3") << false;
    QTest::newRow("fraction") << QStringLiteral("1.5") << false;
    QTest::newRow("1") << QStringLiteral("1") << true;
    QTest::newRow("10") << QStringLiteral("10") << true;
    // Larger than a 32-bit integer can hold, so the rule has to look at the digits and not at a
    // converted value.
    QTest::newRow("123456789012") << QStringLiteral("123456789012") << true;
}

void TestEditors::staffNumberIsAWholeNumberFromOne()
{
    QFETCH(QString, number);
    QFETCH(bool, accepted);
    auto window = openStaff();
    QVERIFY(window);
    EditGrid &grid = *window->grdStaff();
    // Fills in all the required columns first. The number is then the only thing a save can object
    // to, and the expected box is the one about the number.
    for (const QString &cell : {QStringLiteral("Vorname Dora"), QStringLiteral("Name D"), QStringLiteral("Strasse S7"),
                                QStringLiteral("PLZ 77777"), QStringLiteral("Ort O7")})
        editCell(grid, grid.rows(), cell.section(u' ', 0, 0), cell.section(u' ', 1));
    // The number is still in the open cell editor when save is clicked, so that click also has to
    // commit the cell and the row.
    editCell(grid, grid.rows(), QStringLiteral("lfdNr"), number);
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    if (accepted) {
        QCOMPARE(boxes(), QStringList());
        QVERIFY(!window->isVisible());
        QCOMPARE(sql(QStringLiteral("SELECT lfdNr || ':' || Vorname FROM Personal")), number + QStringLiteral(":Dora"));
        return;
    }
    QCOMPARE(boxes(), QStringList{BadNumber});
    QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).last().style, MsgBoxStyle::Exclamation | MsgBoxStyle::OKOnly);
    QVERIFY(window->isVisible());
    // The staff table started out empty, so an empty dump means that nothing was stored.
    QCOMPARE(staffDump(), QString());
    // The row stays as typed, to be corrected.
    QCOMPARE(grid.cellText(grid.rows(), QStringLiteral("lfdNr")), number);
    QCOMPARE(grid.cellText(grid.rows(), QStringLiteral("Ort")), QStringLiteral("O7"));
    QVERIFY(grid.isRowEditing());
    m_modal->clear();
    // Replaces the refused number in the same row. The other cells are not typed again, so the
    // save below also shows that they were kept.
    editCell(grid, grid.rows(), QStringLiteral("lfdNr"), QStringLiteral("7"));
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QCOMPARE(boxes(), QStringList());
    QCOMPARE(sql(QStringLiteral("SELECT lfdNr || ':' || Vorname FROM Personal")), QStringLiteral("7:Dora"));
}

// Numbers stored before the rule, or by other means, are stored people all the same: one shaped
// like the tracker's keys is updated and deleted, and "0" owns none of the roster's empty slots.
void TestEditors::staffStoredNumbersOutsideTheRuleAreStoredPeople()
{
    seedStaff();
    // The roster slot names nobody and lies far in the future. If the deleted person 0 were taken
    // for the 0 that stands for nobody there, the delete would bring up a warning.
    sql(QStringLiteral("INSERT INTO Personal (lfdNr, Vorname, Name, Strasse, PLZ, Ort) VALUES "
                       "('1New','Erna','E','S','1','O'), ('3New','Fritz','F','S','3','O'), ('0','Otto','O','S','0','O'); "
                       "INSERT INTO Einsatz (Datum, Uhrzeit) VALUES ('2099-01-01','00:00')"));
    auto window = openStaff();
    QVERIFY(window);
    EditGrid &grid = *window->grdStaff();
    // Whole numbers come first in numeric order, those with letters after them. The row numbers
    // used below rely on this order.
    QCOMPARE(column(grid, QStringLiteral("lfdNr")),
             (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("10"),
                          QStringLiteral("1New"), QStringLiteral("3New")}));
    editCell(grid, 4, QStringLiteral("lfdNr"), QStringLiteral("4")); // the stored "1New" renumbered
    // The last row goes before the first one, so the first delete does not shift the index used by
    // the second.
    selectRow(grid, 5);
    press(grid, Qt::Key_Delete); // the stored "3New"
    selectRow(grid, 0);
    press(grid, Qt::Key_Delete); // the stored "0": no warning about the empty slot
    // Two of six rows are gone, so the new person is typed at row 4, while the stored person
    // renumbered to 4 is now in row 3.
    editCell(grid, grid.rows(), QStringLiteral("lfdNr"), QStringLiteral("5"));
    for (const QString &cell : {QStringLiteral("Vorname Gabi"), QStringLiteral("Name G"), QStringLiteral("Strasse S"),
                                QStringLiteral("PLZ 5"), QStringLiteral("Ort O")})
        editCell(grid, grid.rows(), cell.section(u' ', 0, 0), cell.section(u' ', 1));
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QCOMPARE(boxes(), QStringList());
    QVERIFY(!window->isVisible());
    // Erna was updated under the stored key 1New, Fritz and Otto were deleted and Gabi was
    // inserted, all in one save. The result is in text order, hence 10 before 2.
    QCOMPARE(sql(QStringLiteral("SELECT group_concat(x, ',') FROM (SELECT lfdNr || ':' || Vorname AS x FROM Personal "
                                "ORDER BY lfdNr)")),
             QStringLiteral("1:Anna,10:Carl,2:Berta,4:Erna,5:Gabi"));
}

void TestEditors::staffRefusedDeleteKeepsTheTyping()
{
    seedStaff();
    auto window = openStaff();
    QVERIFY(window);
    EditGrid &grid = *window->grdStaff();
    // The cell editor is still open when Ctrl+Delete comes, so the typed name is not yet committed
    // when the question appears.
    editCell(grid, 1, QStringLiteral("Vorname"), QStringLiteral("Bea"));
    m_boxAnswer = MsgBoxResult::Cancel;
    press(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).size(), 1);
    QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).first().text, DeleteQuestion);
    QCOMPARE(grid.rows(), 3);
    // A refused delete must not throw away the text, and the save below has to store it.
    QCOMPARE(grid.cellText(1, QStringLiteral("Vorname")), QStringLiteral("Bea"));
    m_boxAnswer = -1;
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(sql(QStringLiteral("SELECT Vorname FROM Personal WHERE lfdNr = '2'")), QStringLiteral("Bea"));
}

// ---- passwords ----

void TestEditors::passMaskOrEmptyKeepsTheStoredPassword()
{
    // Gives each entry a known value of its own, alt1 for number 1 and so on, so that any unwanted
    // change is visible in the comparison.
    sql(QStringLiteral("UPDATE _PassWord SET LoginWord = 'alt' || lfdNr"));
    const QString before = sql(QStringLiteral("SELECT lfdNr, LoginWord FROM _PassWord ORDER BY 1"));
    auto window = std::make_unique<frmPass>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Form_Load());
    // The window is opened by hand here and the recorder is not emptied after loading, so the
    // check for no boxes at the end covers the loading as well.
    m_tester = std::make_unique<QAbstractItemModelTester>(window->grdPass()->model());
    EditGrid &grid = *window->grdPass();
    QCOMPARE(window->windowTitle(), QStringLiteral("Paßworte"));
    QCOMPARE(grid.rows(), 7);
    // The list constructor repeats the mask seven times, once for each row.
    QCOMPARE(column(grid, QStringLiteral("PassWord")), QStringList(7, frmPass::mask()));
    QCOMPARE(grid.cellText(3, QStringLiteral("Menue")), QStringLiteral("Personal"));
    QVERIFY(grid.columnLocked(1));
    QVERIFY(!grid.columnVisible(0));

    // Typing on a cell replaces the mask, as on any cell.
    clickCell(grid, 6, 2);
    // Typed without F2, so the first letter has to start the editing and replace the mask.
    for (const QChar c : QStringLiteral("neu"))
        QTest::keyClick(keyTarget(grid), c.toLatin1());
    QCOMPARE(grid.cellText(6, 2), QStringLiteral("neu"));
    press(grid, Qt::Key_Escape);
    press(grid, Qt::Key_Escape);
    // After both Escapes the cell has to show the mask again, so this row counts as untouched in
    // the save below.
    QCOMPARE(grid.cellText(6, 2), frmPass::mask());
    editCell(grid, 3, QStringLiteral("PassWord"), QStringLiteral("geheim"));  // Personal: a new password
    // editCell() leaves the editor open, so the mode of the field in which the password was just
    // typed can be checked here.
    QCOMPARE(qobject_cast<QLineEdit *>(grid.cellEditor())->echoMode(), QLineEdit::Password);
    editCell(grid, 5, QStringLiteral("PassWord"), QString());                 // Telefon: emptied
    editCell(grid, 4, QStringLiteral("PassWord"), QStringLiteral("x"));       // Meldungen: the mask typed back
    // The x makes the cell differ first. Typing the mask again must count as no new password, or
    // the mask itself would be stored as one.
    editCell(grid, 4, QStringLiteral("PassWord"), frmPass::mask());
    QVERIFY(gGridPass()->CommitRowChanges());
    // Neither the screen nor a reader gets the new text.
    const QModelIndex cell = grid.model()->index(3, 2);
    QVERIFY(!grid.model()->data(cell, Qt::DisplayRole).toString().contains(QStringLiteral("geheim")));
    QVERIFY(!grid.model()->data(cell, Qt::AccessibleTextRole).toString().contains(QStringLiteral("geheim")));

    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    const QString personal = sql(QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue = 'Personal'"));
    // The new password is not compared as text; check() decides whether the stored value matches
    // it.
    QCOMPARE(PasswordHash::check(QStringLiteral("geheim"), personal), PasswordHash::Match::Yes);
    // The entry Personal has number 4, so its line is cut out of the old dump. The emptied and the
    // masked entries have to be in the rest unchanged.
    QCOMPARE(sql(QStringLiteral("SELECT lfdNr, LoginWord FROM _PassWord WHERE Menue <> 'Personal' ORDER BY 1")),
             QString(before).remove(QStringLiteral("4|alt4\n")));
    // These lines go into the error dialog and the test log, so a typed password must not be among
    // them.
    QVERIFY(!ErrPtnr::callStackLines().join(u'\n').contains(QStringLiteral("geheim")));
    QCOMPARE(boxes(), QStringList());
}

void TestEditors::passFailedSaveStoresNothing()
{
    // Refuses only the entry Telefon, row 5. The update for row 3, Personal, is valid and has to
    // be undone with it.
    sql(QStringLiteral("CREATE TRIGGER boom BEFORE UPDATE ON _PassWord WHEN OLD.Menue = 'Telefon' "
                       "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    const QString before = sql(QStringLiteral("SELECT lfdNr, LoginWord FROM _PassWord ORDER BY 1"));
    auto window = std::make_unique<frmPass>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Form_Load());
    EditGrid &grid = *window->grdPass();
    editCell(grid, 3, QStringLiteral("PassWord"), QStringLiteral("geheim1"));
    editCell(grid, 5, QStringLiteral("PassWord"), QStringLiteral("geheim2"));
    QTest::mouseClick(window->cmdSave(), Qt::LeftButton);
    QCOMPARE(boxes().size(), 1);
    // The name of the menu is followed by further text after the line break, which is not compared
    // but must not contain either password, as checked next.
    QVERIFY2(boxes().first().startsWith(QStringLiteral("Ändern des Paßworts fehlgeschlagen! Menü = Telefon\r\n")),
             qPrintable(boxes().first()));
    QVERIFY(!boxes().first().contains(QStringLiteral("geheim")));
    QVERIFY(window->isVisible());
    QCOMPARE(sql(QStringLiteral("SELECT lfdNr, LoginWord FROM _PassWord ORDER BY 1")), before);
    QVERIFY(gGridPass()->HasChanged());
}

void TestEditors::menuEntriesOpenLoadedWindows()
{
    // Fills the registry from which the two factories below are taken by menu name.
    registerAdminWindows();
    seedMess();
    for (const char *menu : {"mnuMess", "mnuStaff"}) {
        const auto factory = ChildWindowRegistry::factory(QString::fromLatin1(menu));
        QVERIFY(factory);
        // The factory returns a bare pointer, so the test takes ownership and the window is
        // destroyed at the end of each round.
        std::unique_ptr<QWidget> window(factory());
        QVERIFY(window);
        QVERIFY(!window->windowIcon().isNull());
        for (auto *button : window->findChildren<QPushButton *>())
            QVERIFY(!button->text().isEmpty());
        window->close();
    }
    // A window whose database cannot be opened opens nothing.
    gConnectionString = m_folder->path() + QStringLiteral("/missing.db");
    const int before = m_errorDialogs;
    // The factory itself exists; it is its call that has to return null, after one error dialog.
    QVERIFY(!ChildWindowRegistry::factory(QStringLiteral("mnuStaff"))());
    QCOMPARE(m_errorDialogs, before + 1);
    // Takes the expected dialog out of the count, as cleanup() would otherwise fail the test for
    // it.
    m_errorDialogs = before;
}

// The test class is defined in this source file and not in a header, so the generated moc code has
// to be included after it, or its meta-object would be missing when linking.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
