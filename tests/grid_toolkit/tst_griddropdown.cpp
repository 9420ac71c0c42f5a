/*
 * Checks the type-ahead for drop-down columns by typing key scripts into a real grid window and
 * comparing cell text, selection, list row, change count and beeps. DropDownWindow ties one list
 * and one type-ahead object to each of two columns, so a test can also see that the instances
 * leave each other alone. The tests cover completion, Enter as a way to the next column, and the
 * insert mode, which adds new entries to a list and holds the cell until it ends. Each test builds
 * its own window, so nothing carries over.
 */
#include "GridWindow.h"
#include "KeyScript.h"
#include "clsSSOleDBGridEdit.h"
#include "clsSSOleDBIntelliGridDropDown.h"

#include <QSignalSpy>

namespace {

// The order matters: the expected list rows are 0 for Datei and 1 for Ping.
const QStringList kSources{QStringLiteral("Datei"), QStringLiteral("Ping")};
// Piepen starts with the same letter as Ping, so the completion of "p" shows which list answered.
const QStringList kActions{QStringLiteral("Senden"), QStringLiteral("Piepen")};
// Column numbers include the hidden ID column 0.
constexpr int kQuelle = 2;
constexpr int kAktion = 3;
constexpr int kText = 4;

// The grid of the message definitions: a type-ahead for each drop-down column.
struct DropDownWindow : GridWindow
{
    // Members of the derived struct are destroyed before the base's window, so the lists go before
    // the window they were given as parent.
    GridDropDown sources{&window};
    GridDropDown actions{&window};
    // Declared after the lists, so the type-ahead objects are destroyed before the lists
    // registered with them.
    clsSSOleDBIntelliGridDropDown quelle;
    clsSSOleDBIntelliGridDropDown aktion;

    explicit DropDownWindow(bool ignoreCase = true)
    {
        fillDropDown(sources, kSources);
        fillDropDown(actions, kActions);
        // Gives the column its list. This alone does not switch on completion: the type-ahead has
        // to know the same list through AddDropDown() below.
        grid->setColumnDropDown(kQuelle, &sources);
        grid->setColumnDropDown(kAktion, &actions);
        for (clsSSOleDBIntelliGridDropDown *typeAhead : {&quelle, &aktion}) {
            typeAhead->Grid(grid);
            typeAhead->Enabled(true);
            typeAhead->IgnoreCase(ignoreCase);
        }
        quelle.AddDropDown(&sources);
        aktion.AddDropDown(&actions);
    }
};

} // namespace

// The class has Q_OBJECT in a source file, which is why the moc output is included at the end.
class TestGridDropDown : public QObject
{
    Q_OBJECT

private slots:
    void typeAhead_data()
    {
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        // row is the current row of the list after the last key, -1 for no match; changes counts
        // the grid's change signals over the whole script.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("changes");

        // The typed "p" takes the entry's capital; the caret stays behind it and the other three
        // letters are selected, so that further typing replaces them.
        QTest::newRow("p completes to Ping") << true << QStringLiteral("p") << QStringLiteral("Ping") << 1 << 3 << 1 << 1;
        // The "i" only shortens the selection from three letters to two. The text is still Ping,
        // so the count stays at 1.
        QTest::newRow("pi narrows, no change") << true << QStringLiteral("pi") << QStringLiteral("Ping") << 2 << 2 << 1
                                               << 1;
        // The "x" replaces the selected "ing". The capital P from the completion remains, and the
        // list loses its row.
        QTest::newRow("px finds nothing, Row -1") << true << QStringLiteral("px") << QStringLiteral("Px") << 2 << 0
                                                  << -1 << 2;
        QTest::newRow("case-sensitive p completes nothing") << false << QStringLiteral("p") << QStringLiteral("p") << 1
                                                            << 0 << -1 << 1;
        // Backspace deletes the selected "ing" and must not complete again, or the user could
        // never get rid of the completion.
        QTest::newRow("Backspace after the completion") << true << QStringLiteral("p{BS}") << QStringLiteral("P") << 1
                                                        << 0 << -1 << 2;
        QTest::newRow("Backspace to empty") << true << QStringLiteral("p{BS}{BS}") << QString() << 0 << 0 << -1 << 3;
        // Three changes: "P" gives Ping, "x" gives Pingx, Delete gives Ping again. The letters
        // "ing" only narrow the selection. A full match after Delete finds row 1 again.
        QTest::newRow("Delete onto an entry") << true << QStringLiteral("Pingx{LEFT}{DEL}") << QStringLiteral("Ping")
                                              << 4 << 0 << 1 << 3;
        // The cell goes back to empty, which is the second change, but the list stays on row 1.
        QTest::newRow("Escape leaves the row alone") << true << QStringLiteral("p{ESC}") << QString() << 0 << 0 << 1 << 2;
    }

    void typeAhead()
    {
        QFETCH(bool, ignoreCase);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(int, row);
        QFETCH(int, changes);
        ModalRecorder modal;
        DropDownWindow w(ignoreCase);
        w.show(0, kQuelle);
        KeyScript::type(w.grid, keys);
        QCOMPARE(w.grid->cellText(0, kQuelle), text);
        QCOMPARE(w.grid->col(), kQuelle);
        // The editor may be closed only where an empty cell is expected, as Escape can leave it;
        // then there is no selection to compare.
        QVERIFY(w.editor() || text.isEmpty());
        if (w.editor()) {
            QCOMPARE(w.editor()->text(), text);
            QCOMPARE(w.selStart(), selStart);
            QCOMPARE(w.selLength(), selLength);
        }
        QCOMPARE(w.sources.row(), row);
        QCOMPARE(w.changes, changes);
        QCOMPARE(w.actions.row(), -1); // the other instance's list is not touched
        QCOMPARE(beeps(modal), 0);
    }

    // Enter moves on like Tab in a drop-down cell only; elsewhere it stays Enter.
    void enter_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("keys");
        // col is the column expected after the last key, column the one where typing starts.
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");

        QTest::newRow("drop-down cell: Enter moves on") << kQuelle << true << QStringLiteral("p{ENTER}") << kAktion
                                                        << QStringLiteral("Ping");
        QTest::newRow("drop-down cell: Tab moves on") << kQuelle << true << QStringLiteral("d{TAB}") << kAktion
                                                      << QStringLiteral("Datei");
        // The list of the second instance answers: "p" becomes Piepen here, not Ping.
        QTest::newRow("second instance's column") << kAktion << true << QStringLiteral("p{ENTER}") << kText
                                                  << QStringLiteral("Piepen");
        QTest::newRow("column without a drop-down") << kText << true << QStringLiteral("p{ENTER}") << kText
                                                    << QStringLiteral("p");
        // The column has a list, but one the type-ahead was never told about, so neither
        // completion nor the move takes place.
        QTest::newRow("drop-down not registered") << kQuelle << false << QStringLiteral("p{ENTER}") << kQuelle
                                                  << QStringLiteral("p");
    }

    void enter()
    {
        QFETCH(int, column);
        QFETCH(bool, registered);
        QFETCH(QString, keys);
        QFETCH(int, col);
        QFETCH(QString, text);
        DropDownWindow w;
        GridDropDown stranger(&w.window);
        // The same entries as in sources, so a missing completion can only come from the missing
        // registration.
        fillDropDown(stranger, kSources);
        if (!registered)
            w.grid->setColumnDropDown(column, &stranger);
        w.show(0, column);
        KeyScript::type(w.grid, keys);
        QCOMPARE(w.grid->row(), 0);
        QCOMPARE(w.grid->col(), col);
        QCOMPARE(w.grid->cellText(0, column), text);
    }

    // A second registration must not make a key count twice: there is still one change, and the
    // selection is the same as after a single one.
    void registeringTwiceChangesNothing()
    {
        DropDownWindow w;
        w.quelle.AddDropDown(&w.sources);
        w.show(0, kQuelle);
        KeyScript::type(w.grid, QStringLiteral("p"));
        QCOMPARE(w.grid->cellText(0, kQuelle), QStringLiteral("Ping"));
        QCOMPARE(w.selStart(), 1);
        QCOMPARE(w.selLength(), 3);
        QCOMPARE(w.changes, 1);
    }

    // Both kinds of grid classes on one grid: each acts in its own column only.
    void sharesTheGridWithAColumnFilter()
    {
        DropDownWindow w;
        clsSSOleDBGridEdit upper;
        upper.Grid(w.grid);
        upper.Column(kText);
        upper.Uppercase(true);
        w.show(0, kQuelle);
        // The first two Enter keys carry the cursor from Quelle to Aktion to Text. There "abc"
        // replaces "eins" and comes out in capitals.
        KeyScript::type(w.grid, QStringLiteral("p{ENTER}p{ENTER}abc"));
        QCOMPARE(w.grid->rowValues(0), (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("Ping"),
                                                    QStringLiteral("Piepen"), QStringLiteral("ABC")}));
    }

    // The list stays registered, yet switching the object off stops both the completion and the
    // move by Enter. The other, still enabled instance does not step in.
    void disabledTypesPlainly()
    {
        DropDownWindow w;
        w.quelle.Enabled(false);
        w.show(0, kQuelle);
        KeyScript::type(w.grid, QStringLiteral("p{ENTER}"));
        QCOMPARE(w.grid->cellText(0, kQuelle), QStringLiteral("p"));
        QCOMPARE(w.grid->col(), kQuelle);
    }

    void insertMode_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        // col tells whether Enter kept the cell (a new entry) or moved on (nothing was added).
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("beeps");

        QTest::newRow("Enter adds a new entry and keeps the cell")
            << QStringLiteral("{ALT+INS}Mail{ENTER}") << QStringLiteral("Mail")
            << QStringList{QStringLiteral("Datei"), QStringLiteral("Ping"), QStringLiteral("Mail")} << kQuelle << 0;
        // The comparison ignores case here: pING counts as the existing Ping, so the list stays as
        // it was.
        QTest::newRow("an entry in other letters: beep, the entry's text, moved on")
            << QStringLiteral("{ALT+INS}pING{ENTER}") << QStringLiteral("Ping") << kSources << kAktion << 1;
        QTest::newRow("an empty text is no entry") << QStringLiteral("{ALT+INS}{ENTER}") << QString() << kSources
                                                   << kAktion << 1;
        // "d" is first completed to Datei. Escape does not bring that back; it leaves the cell
        // empty and adds nothing.
        QTest::newRow("Escape empties the cell") << QStringLiteral("d{ALT+INS}Mail{ESC}") << QString() << kSources
                                                 << kQuelle << 0;
        // Outside insert mode "Pi" would become Ping. Here it stays as typed and becomes an entry
        // of its own, since only a whole entry counts as a duplicate.
        QTest::newRow("typed text is not completed meanwhile") << QStringLiteral("{ALT+INS}Pi{ENTER}")
                                                               << QStringLiteral("Pi")
                                                               << QStringList{QStringLiteral("Datei"), QStringLiteral("Ping"),
                                                                              QStringLiteral("Pi")}
                                                               << kQuelle << 0;
    }

    void insertMode()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QFETCH(int, col);
        QFETCH(int, beeps);
        ModalRecorder modal;
        DropDownWindow w;
        w.quelle.Insert(true);
        w.show(0, kQuelle);
        KeyScript::type(w.grid, keys);
        // Enter and Escape both end the mode, whatever the outcome for the list.
        QVERIFY(!w.quelle.isInsertActive());
        QCOMPARE(w.grid->cellText(0, kQuelle), text);
        QStringList list;
        for (int r = 0; r < w.sources.rows(); ++r)
            list << w.sources.cellText(r, 0);
        QCOMPARE(list, entries);
        QCOMPARE(w.grid->col(), col);
        // The fetched value hides the function of the same name, hence the leading colons.
        QCOMPARE(::beeps(modal), beeps);
    }

    // While insert mode is on, the cell must not be left by key, code, mouse or focus change. The
    // editor's background colour is checked after the mouse and focus attempts, because an editor
    // that came back without it would hide the mode from the user.
    void insertModeHoldsTheCell()
    {
        DropDownWindow w;
        w.quelle.Insert(true);
        w.grid->setCellText(0, kQuelle, QStringLiteral("Datei"));
        w.show(0, kQuelle);
        KeyScript::type(w.grid, QStringLiteral("{ALT+INS}"));
        QVERIFY(w.quelle.isInsertActive());
        QVERIFY(w.editor());
        QCOMPARE(w.editor()->palette().color(QPalette::Base), clsSSOleDBIntelliGridDropDown::insertColor());
        QCOMPARE(w.selStart(), 0);
        // Starting the mode selects the old text, all five letters of Datei, so that typing
        // replaces it.
        QCOMPARE(w.selLength(), 5);
        // Neither a key nor code nor another control takes the cell away.
        KeyScript::type(w.grid, QStringLiteral("{TAB}"));
        QVERIFY(!w.grid->setCurrentCell(1, kQuelle));
        QCOMPARE(w.grid->col(), kQuelle);
        QCOMPARE(w.grid->row(), 0);
        const QRect below = w.grid->visualRect(w.grid->model()->index(1, kText));
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, Qt::NoModifier, below.center());
        QCOMPARE(w.grid->row(), 0);
        // Waits, because the editor may be back only after further events have been handled.
        QTRY_VERIFY(w.editor());
        QCOMPARE(w.editor()->palette().color(QPalette::Base), clsSSOleDBIntelliGridDropDown::insertColor());
        w.other->setFocus(Qt::OtherFocusReason);
        // The focus may return to the grid itself or to a child such as the editor; both count as
        // held.
        QTRY_VERIFY(w.grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w.grid);
        QVERIFY(w.editor());
        QCOMPARE(w.editor()->palette().color(QPalette::Base), clsSSOleDBIntelliGridDropDown::insertColor());
        KeyScript::type(w.grid, QStringLiteral("Mail{ENTER}"));
        // Enter with a new entry ends the mode: the colour goes, the cell can be left, and Mail
        // stays in it.
        QVERIFY(!w.quelle.isInsertActive());
        QVERIFY(w.editor()->palette().color(QPalette::Base) != clsSSOleDBIntelliGridDropDown::insertColor());
        QVERIFY(w.grid->setCurrentCell(1, kQuelle));
        QCOMPARE(w.grid->cellText(0, kQuelle), QStringLiteral("Mail"));
    }

    // Without Insert(true) the key combination starts nothing, and the cell can be left as usual.
    void insertKeysNeedInsert()
    {
        DropDownWindow w;
        w.show(0, kQuelle);
        KeyScript::type(w.grid, QStringLiteral("{ALT+INS}"));
        QVERIFY(!w.quelle.isInsertActive());
        QVERIFY(w.grid->setCurrentCell(1, kQuelle));
    }

    void rebindingEndsInsertMode()
    {
        DropDownWindow w;
        w.quelle.Insert(true);
        w.show(0, kQuelle);
        KeyScript::type(w.grid, QStringLiteral("{ALT+INS}"));
        QVERIFY(w.quelle.isInsertActive());
        // Binding again, even to the same grid, ends the mode. Otherwise the cell would stay held,
        // as the move to row 1 shows.
        w.quelle.Grid(w.grid);
        QVERIFY(!w.quelle.isInsertActive());
        QVERIFY(w.grid->setCurrentCell(1, kQuelle));
    }
};

// Returns the result of qExec, which is 0 when no test failed.
int runGridDropDownTests(int argc, char **argv)
{
    TestGridDropDown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_griddropdown.moc"
