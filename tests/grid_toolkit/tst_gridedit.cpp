/*
 * Checks the column filter of the grid through typed keys: which characters get into a cell, how
 * they are changed on the way, and when the cursor may leave a cell. FilterWindow binds one filter
 * to one column, and each test adds its own rules before show() and the typing. Refusals are seen
 * in two ways, by the beeps a ModalRecorder collects and by the cursor staying where it was.
 */
#include "GridWindow.h"
#include "KeyScript.h"
#include "clsSSOleDBGridEdit.h"

namespace {

constexpr int kNo = 1;
// A column that starts out empty and has no drop-down list in this window.
constexpr int kFiltered = 2;

// The filter starts without rules. As a member of the derived struct it is destroyed before the
// grid it is bound to.
struct FilterWindow : GridWindow
{
    clsSSOleDBGridEdit filter;

    FilterWindow()
    {
        filter.Grid(grid);
        filter.Column(kFiltered);
    }
};

} // namespace

class TestGridEdit : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<QString>("casing");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");

        const QString digits = QStringLiteral("0123456789");
        // Each refused character beeps once: "a" and "b" make two.
        QTest::newRow("letters swallowed in the column") << kFiltered << digits << QString() << QString()
                                                         << QStringLiteral("1a2b") << QStringLiteral("12") << 2;
        // The same filter, but typed in a column it is not bound to: no letter is lost and nothing
        // beeps.
        QTest::newRow("other columns untouched") << kNo << digits << QString() << QString() << QStringLiteral("1a2b")
                                                 << QStringLiteral("1a2b") << 0;
        // Backspace is not among the digits and still works, so a typing mistake can be removed.
        QTest::newRow("Backspace always passes") << kFiltered << digits << QString() << QString()
                                                 << QStringLiteral("12{BS}") << QStringLiteral("1") << 0;
        // Enter carries a carriage return as its text, which is not among the digits, so it is
        // refused with a beep like a letter.
        QTest::newRow("Enter is a character: swallowed") << kFiltered << digits << QString() << QString()
                                                         << QStringLiteral("1{ENTER}") << QStringLiteral("1") << 1;
        QTest::newRow("exclude") << kFiltered << QString() << QStringLiteral("xy") << QString()
                                 << QStringLiteral("axbyc") << QStringLiteral("abc") << 2;
        // The case is changed before the check: "a" becomes A and passes, while "d" becomes D and
        // is refused.
        QTest::newRow("upper case within include") << kFiltered << QStringLiteral("ABC") << QString()
                                                   << QStringLiteral("upper") << QStringLiteral("abd")
                                                   << QStringLiteral("AB") << 1;
        // The same order the other way round: "a" and "b" stay small, do not match ABC, and the
        // cell stays empty.
        QTest::newRow("lower case against an upper include") << kFiltered << QStringLiteral("ABC") << QString()
                                                             << QStringLiteral("lower") << QStringLiteral("ab")
                                                             << QString() << 2;
        QTest::newRow("lower case") << kFiltered << QString() << QString() << QStringLiteral("lower")
                                    << QStringLiteral("AbC") << QStringLiteral("abc") << 0;
    }

    void keys()
    {
        QFETCH(int, column);
        QFETCH(QString, include);
        QFETCH(QString, exclude);
        QFETCH(QString, casing);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, beeps);
        ModalRecorder modal;
        FilterWindow w;
        // The No column starts with "10", so the cell is emptied to let the expected text come
        // from the keys alone.
        w.grid->setCellText(0, column, QString());
        w.filter.Include(include);
        w.filter.Exclude(exclude);
        // At most one of the two is on; an empty casing switches both off.
        w.filter.Uppercase(casing == QStringLiteral("upper"));
        w.filter.Lowercase(casing == QStringLiteral("lower"));
        w.show(0, column);
        KeyScript::type(w.grid, keys);
        QCOMPARE(w.grid->cellText(0, column), text);
        QCOMPARE(::beeps(modal), beeps);
        // The cursor is still in its column, also after the swallowed Enter.
        QCOMPARE(w.grid->col(), column);
    }

    void replaceTable_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");

        // The character left of the caret decides: after the digit 1 the comma becomes a period;
        // at the start or after a letter it stays.
        QTest::newRow("comma after a digit") << QStringLiteral("1,5") << QStringLiteral("1.5");
        QTest::newRow("comma first") << QStringLiteral(",5") << QStringLiteral(",5");
        QTest::newRow("comma after a letter") << QStringLiteral("a,") << QStringLiteral("a,");
        // The caret stands between 1 and b, so the neighbour is the digit, not the last letter of
        // the text.
        QTest::newRow("after a digit left of the caret") << QStringLiteral("a1b{LEFT},") << QStringLiteral("a1.b");
    }

    void replaceTable()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        FilterWindow w;
        w.filter.ReplaceMode(true);
        w.filter.ReplaceIdentifier(QStringLiteral("0123456789"));
        // Character codes: 44 is the comma, 46 the period.
        w.filter.AddReplaceEntry(44, 46);
        w.show(0, kFiltered);
        KeyScript::type(w.grid, keys);
        QCOMPARE(w.grid->cellText(0, kFiltered), text);
    }

    void clearedReplaceTableReplacesNothing()
    {
        FilterWindow w;
        w.filter.ReplaceMode(true);
        w.filter.AddReplaceEntry(44, 46);
        // Replace mode stays on; with the table emptied the comma goes in as typed.
        w.filter.ClearReplaceEntries();
        w.show(0, kFiltered);
        KeyScript::type(w.grid, QStringLiteral("1,5"));
        QCOMPARE(w.grid->cellText(0, kFiltered), QStringLiteral("1,5"));
    }

    void replacementBeyond16BitsIsAnOverflow()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        FilterWindow w;
        w.filter.ReplaceMode(true);
        // 70000 is above 65535, the largest 16-bit value. Typing the comma brings up one dialog
        // and puts nothing into the cell; the "2" after it is accepted again, which gives "12".
        w.filter.AddReplaceEntry(44, 70000);
        w.show(0, kFiltered);
        KeyScript::type(w.grid, QStringLiteral("1,2"));
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
        QCOMPARE(w.grid->cellText(0, kFiltered), QStringLiteral("12"));
    }

    // The cell being left is checked, and the cursor stays in it.
    void allowedValues_data()
    {
        QTest::addColumn<QString>("row0");
        QTest::addColumn<QString>("row1");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<QString>("keys");
        // toRow and toCol are where the keys would lead; moved tells whether the cursor gets
        // there.
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toCol");
        QTest::addColumn<bool>("moved");

        const QString a = QStringLiteral("A");
        const QString c = QStringLiteral("C");
        QTest::newRow("C left by Tab") << c << a << 0 << QStringLiteral("{TAB}") << 0 << 3 << false;
        // The valid A in the target row does not help, because only the cell being left counts.
        QTest::newRow("C left by Down to a valid A") << c << a << 0 << QStringLiteral("{DOWN}") << 1 << 2 << false;
        // The reverse case: A may be left, even for a cell with the invalid C.
        QTest::newRow("A left by Up to an invalid C") << c << a << 1 << QStringLiteral("{UP}") << 0 << 2 << true;
        QTest::newRow("A left by Tab") << a << a << 0 << QStringLiteral("{TAB}") << 0 << 3 << true;
        QTest::newRow("lower-case a is not A") << QStringLiteral("a") << a << 0 << QStringLiteral("{TAB}") << 0 << 3
                                               << false;
        // The check sees the text just typed, not the A that was in the cell before.
        QTest::newRow("C typed over A, then Down") << a << a << 0 << QStringLiteral("C{DOWN}") << 1 << 2 << false;
        QTest::newRow("C corrected to B, then Tab") << c << a << 0 << QStringLiteral("B{TAB}") << 0 << 3 << true;
    }

    void allowedValues()
    {
        QFETCH(QString, row0);
        QFETCH(QString, row1);
        QFETCH(int, fromRow);
        QFETCH(QString, keys);
        QFETCH(int, toRow);
        QFETCH(int, toCol);
        QFETCH(bool, moved);
        ModalRecorder modal;
        FilterWindow w;
        w.grid->setCellText(0, kFiltered, row0);
        w.grid->setCellText(1, kFiltered, row1);
        w.filter.Add(QStringLiteral("A"));
        w.filter.Add(QStringLiteral("B"));
        w.show(fromRow, kFiltered);
        KeyScript::type(w.grid, keys);
        QCOMPARE(w.grid->row(), moved ? toRow : fromRow);
        QCOMPARE(w.grid->col(), moved ? toCol : kFiltered);
        // A refused move beeps once, an allowed one not at all. Counted before the move by code
        // below, which can beep too.
        QCOMPARE(::beeps(modal), moved ? 0 : 1);
        // By code the same.
        QCOMPARE(w.grid->setCurrentCell(toRow, toCol), moved);
    }

    // With the entries cleared there is no restriction, rather than a list that allows nothing: C
    // may be left by row and by column.
    void emptyListNeverHolds()
    {
        FilterWindow w;
        w.filter.Add(QStringLiteral("A"));
        w.filter.ClearEntries();
        w.grid->setCellText(0, kFiltered, QStringLiteral("C"));
        w.show(0, kFiltered);
        QVERIFY(w.grid->setCurrentCell(1, kFiltered));
        QVERIFY(w.grid->setCurrentCell(1, kNo));
    }

    void untouchedAddRowIsNotHeld()
    {
        ModalRecorder modal;
        FilterWindow w;
        w.grid->setAllowAddNew(true);
        w.filter.Add(QStringLiteral("A"));
        // The grid has rows 0 and 1, so row 2 is the one for adding.
        w.show(2, kFiltered);
        QVERIFY(w.grid->isAddRow());
        // The empty text is not in the list, but an add row without input may be left; otherwise
        // the user would be caught by just stepping into it.
        QVERIFY(w.grid->setCurrentCell(0, kNo));
        QCOMPARE(::beeps(modal), 0);
        QVERIFY(w.grid->setCurrentCell(2, kFiltered));
        // Once something is typed, the row is checked like the others: C is refused with one beep.
        KeyScript::type(w.grid, QStringLiteral("C"));
        QVERIFY(!w.grid->setCurrentCell(0, kNo));
        QCOMPARE(::beeps(modal), 1);
    }

    void otherColumnIsNotChecked()
    {
        FilterWindow w;
        w.filter.Add(QStringLiteral("A"));
        // C would be refused in the filtered column. That one holds a valid A, so only a check of
        // the wrong column could stop the move.
        w.grid->setCellText(0, kNo, QStringLiteral("C"));
        w.grid->setCellText(0, kFiltered, QStringLiteral("A"));
        w.show(0, kNo);
        QVERIFY(w.grid->setCurrentCell(1, kNo));
    }
};

// Returns the result of qExec, which is 0 when no test failed.
int runGridEditTests(int argc, char **argv)
{
    TestGridEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gridedit.moc"
