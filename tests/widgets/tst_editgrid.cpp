/*
 * Drives an EditGrid through simulated mouse and keyboard input and checks both what its cells
 * hold and which signals it raises, in what order. Before each test a grid of three rows and a
 * hidden first column is built and shown, and an event log is attached last, so a test starts with
 * an empty log. Tests then click, type or call the grid, take the log and compare it with a
 * literal list of event strings. The log can also veto events, which is how refused moves, updates
 * and deletes are produced. The drop-down, key hook, row menu and accessibility tests work on the
 * same grid, and most data-driven tests take their cases from a slot ending in _data.
 */
#include "CutCellToolTip.h"
#include "EditGrid.h"
#include "GridDropDown.h"
#include "GridKeyHook.h"
#include "GridMouse.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

namespace {

// Keys go where a user's keys would: the cell editor while one is open, else the grid.
QWidget *keyTarget(EditGrid &grid)
{
    return grid.cellEditor() ? grid.cellEditor() : static_cast<QWidget *>(&grid);
}

// The target is looked up again for each character, because the first key may open a cell editor
// and the rest then belong to that editor. Typing xy on a selected cell sends x to the grid and y
// to the editor. The text has to be Latin-1, since toLatin1 yields 0 for anything else.
void type(EditGrid &grid, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(keyTarget(grid), c.toLatin1());
}

// The press and its release both go to the widget chosen before the press, even if the press opens
// or closes an editor. Where the release has to follow the focus,
// gridKeyHookSpeaksForGridAndEditor sends the two events separately.
void press(EditGrid &grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(grid), key, modifiers);
}

// visualRect is in viewport coordinates, so the click goes to the viewport and not to the grid
// itself, which would be off by the headers. The cell must lie in a shown column and inside the
// window to have a rectangle that can be clicked.
void clickCell(EditGrid &grid, int row, int column)
{
    const QRect rect = grid.visualRect(grid.model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Gives one string per stored row with its cells joined by a bar, hidden column included, such as
// 1|10|alpha|-1. The add-row is left out because rows() does not count it, while the model's
// rowCount does.
QStringList gridRows(const EditGrid &grid)
{
    QStringList rows;
    for (int r = 0; r < grid.rows(); ++r)
        rows.append(grid.rowValues(r).join(u'|'));
    return rows;
}

// Records the events of a grid in the order they come.
struct EventLog
{
    // The strings are compared literally by the tests, so a change to their wording or to the
    // order of their numbers has to be made in both places.
    QStringList events;
    // The veto flags are read when the event arrives, not when the log is attached, so a test can
    // switch them on and off in the middle of its run.
    bool vetoUpdate = false;
    bool vetoColUpdate = false;
    bool vetoRowColChange = false;
    bool vetoDelete = false;

    // The lambdas keep the address of this log, which therefore has to outlive the grid's
    // connections and stay where it is. That holds for the member m_log: cleanup destroys the grid
    // while the log still exists.
    void attach(EditGrid &grid)
    {
        QObject::connect(&grid, &EditGrid::change, [this] { events << QStringLiteral("Change"); });
        QObject::connect(&grid, &EditGrid::rowEditStarted, [this](int row) { events << QStringLiteral("RowEditStarted %1").arg(row); });
        // The handler answers through the args object. It writes the flag even when it is false,
        // so it would overwrite a cancel set by a handler that ran earlier.
        QObject::connect(&grid, &EditGrid::beforeColUpdate, [this](int col, const QString &old, GridCancel *args) {
            events << QStringLiteral("BeforeColUpdate %1 [%2]").arg(col).arg(old);
            args->cancel = vetoColUpdate;
        });
        QObject::connect(&grid, &EditGrid::afterColUpdate, [this](int col) { events << QStringLiteral("AfterColUpdate %1").arg(col); });
        QObject::connect(&grid, &EditGrid::beforeRowColChange, [this](int row, int col, GridCancel *args) {
            events << QStringLiteral("BeforeRowColChange %1 %2").arg(row).arg(col);
            args->cancel = vetoRowColChange;
        });
        QObject::connect(&grid, &EditGrid::rowColChange, [this](int row, int col) {
            events << QStringLiteral("RowColChange %1 %2").arg(row).arg(col);
        });
        QObject::connect(&grid, &EditGrid::beforeUpdate, [this](GridCancel *args) {
            events << QStringLiteral("BeforeUpdate");
            args->cancel = vetoUpdate;
        });
        QObject::connect(&grid, &EditGrid::afterUpdate, [this] { events << QStringLiteral("AfterUpdate"); });
        QObject::connect(&grid, &EditGrid::afterInsert, [this] { events << QStringLiteral("AfterInsert"); });
        // The rows at stake are not passed with the signal but asked of the grid while it is being
        // raised. With rows 0 and 2 selected the entry reads BeforeDelete 0,2.
        QObject::connect(&grid, &EditGrid::beforeDelete, [this, &grid](GridDeleteArgs *args) {
            QStringList rows;
            for (int r : grid.deletingRows())
                rows << QString::number(r);
            events << QStringLiteral("BeforeDelete %1").arg(rows.join(u','));
            args->cancel = vetoDelete;
        });
        QObject::connect(&grid, &EditGrid::afterDelete, [this] { events << QStringLiteral("AfterDelete"); });
        QObject::connect(&grid, &EditGrid::headClick, [this](int col) { events << QStringLiteral("HeadClick %1").arg(col); });
        QObject::connect(&grid, &EditGrid::btnClick, [this](int col) { events << QStringLiteral("BtnClick %1").arg(col); });
    }

    // Hands out the events so far and empties the log, so the next comparison covers just what
    // happened in between. Tests call it after their setup clicks for that reason.
    QStringList take()
    {
        QStringList out = events;
        events.clear();
        return out;
    }
};

// A filter in the role of the program's key hook.
class KeySpy : public QObject
{
public:
    // Pairs the object the filter was told about with the key code, so a test can tell whether an
    // editor's key was presented as the grid's.
    QList<QPair<QObject *, int>> seen;
    int swallow = 0;

protected:
    // Key presses alone are recorded, which makes one entry of a press and release. Returning true
    // for the key in swallow stops it from going further; at its default of 0 it matches none of
    // the keys typed here.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        seen.append({watched, key});
        return key == swallow;
    }
};

}

// Qt Test runs the private slots as tests and calls init and cleanup around each one, and around
// each data row of a test with a _data slot. No test therefore sees cells, column settings or
// vetoes left by another.
class TestEditGrid : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditGrid> m_grid;
    // Watches the grid's model during the whole test and turns a breach of the item model rules,
    // such as a wrong row insertion signal, into a test failure.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    EventLog m_log;

    EditGrid &grid() { return *m_grid; }

private slots:
    // The order matters: the model tester is attached before there are columns, so it sees the
    // filling too, and the event log after the window is active, so neither filling nor showing
    // leaves an entry.
    void init()
    {
        m_grid = std::make_unique<EditGrid>();
        m_tester = std::make_unique<QAbstractItemModelTester>(m_grid->model(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Tests address columns by these positions: 0 is hidden, 1 and 2 take text and 3 is a
        // check box whose cells hold -1 or 0.
        m_grid->setColumns({QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("Text"), QStringLiteral("Aktiv")});
        m_grid->setColumnVisible(0, false);
        m_grid->setColumnStyle(3, GridColumnStyle::CheckBox);
        // This adds one more line below the stored rows. With three rows filled, the add-row has
        // index 3.
        m_grid->setAllowAddNew(true);
        m_grid->addRow({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("alpha"), QStringLiteral("-1")});
        m_grid->addRow({QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("beta"), QStringLiteral("0")});
        m_grid->addRow({QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("gamma"), QStringLiteral("0")});
        // Cells are clicked by their on-screen rectangles, so the window has to be large enough to
        // show the four lines and three visible columns.
        m_grid->resize(500, 300);
        m_grid->show();
        // Focus and key handling depend on an active window, and activation by the window system
        // takes place some time after show().
        QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
        // Assigning a new log clears both the old events and the veto flags of the test before. It
        // has to precede attach, which ties the handlers to this same object.
        m_log = EventLog();
        m_log.attach(*m_grid);
    }

    // The tester goes first because it observes the model it got from the grid.
    void cleanup()
    {
        m_tester.reset();
        m_grid.reset();
    }

    // Setting two columns raises initColumnProps once, at a time when the columns can already be
    // configured. The caption set there changes the header but not the name: column 1 is still
    // found as No. The lookup ignores case and gives -1 for an unknown name.
    void columnsAreNamedAndInitialisedOnce()
    {
        EditGrid other;
        int inits = 0;
        // Connected before setColumns, because the signal is raised during that call.
        connect(&other, &EditGrid::initColumnProps, this, [&] {
            ++inits;
            other.setColumnCaption(1, QStringLiteral("Nummer"));
        });
        other.setColumns({QStringLiteral("ID"), QStringLiteral("No")});
        QCOMPARE(inits, 1);
        QCOMPARE(other.columnIndex(QStringLiteral("no")), 1);
        QCOMPARE(other.columnIndex(QStringLiteral("none")), -1);
        QCOMPARE(other.columnName(1), QStringLiteral("No"));
        QCOMPARE(other.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nummer"));
    }

    // With byValues the input holds one entry per cell; otherwise its first entry is a whole line
    // to be split.
    void fillingByLineSplitsAndByValuesNever_data()
    {
        QTest::addColumn<bool>("byValues");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("cells");
        const QStringList tabbed{QStringLiteral("7"), QStringLiteral("70"), QStringLiteral("a\tb"), QStringLiteral("0")};
        QTest::newRow("values keep a tab") << true << QStringLiteral("\t") << tabbed << tabbed;
        // The text x;y contains the separator in force, so this row would come out with a cell too
        // many if values were joined and split again on their way in.
        const QStringList semi{QStringLiteral("7"), QStringLiteral("70"), QStringLiteral("x;y"), QStringLiteral("-1")};
        QTest::newRow("values keep a semicolon") << true << QStringLiteral(";") << semi << semi;
        QTest::newRow("a line splits at the separator")
            << false << QStringLiteral("\t") << QStringList{QStringLiteral("7\t70\ta\tb")}
            << QStringList{QStringLiteral("7"), QStringLiteral("70"), QStringLiteral("a"), QStringLiteral("b")};
        // Two fields for four columns fill cells 0 and 1. The null strings expected for the others
        // compare equal to empty ones, so this checks that there is no text and not how the
        // emptiness is stored.
        QTest::newRow("a short line leaves cells empty") << false << QStringLiteral(";") << QStringList{QStringLiteral("7;70")}
                                                         << QStringList{QStringLiteral("7"), QStringLiteral("70"), QString(), QString()};
    }

    void fillingByLineSplitsAndByValuesNever()
    {
        QFETCH(bool, byValues);
        QFETCH(QString, separator);
        QFETCH(QStringList, input);
        QFETCH(QStringList, cells);
        // Has to be set before addItem, which splits the line with the separator in force at that
        // time.
        grid().setFieldSeparator(separator);
        if (byValues)
            grid().addRow(input);
        else
            grid().addItem(input.first());
        // The new row takes index 3, where the add-row stood, and the add-row moves down. Filling
        // by code leaves the log empty either way.
        QCOMPARE(grid().rows(), 4);
        QCOMPARE(grid().rowValues(3), cells);
        QVERIFY(m_log.take().isEmpty());
    }

    // The first write goes to the current cell and the removal takes away a stored row, the two
    // places where a user's action would raise Change or BeforeDelete. Done by code, neither
    // raises an event nor starts a row edit.
    void writesByCodeRaiseNoEvents()
    {
        grid().setCurrentCell(0, 2);
        m_log.take();
        grid().setCellText(0, 2, QStringLiteral("code"));
        grid().setCellText(1, 1, QStringLiteral("21"));
        grid().removeItem(2);
        QCOMPARE(grid().cellText(0, QStringLiteral("Text")), QStringLiteral("code"));
        QCOMPARE(grid().rows(), 2);
        QVERIFY(!grid().isRowEditing());
        QVERIFY(m_log.take().isEmpty());
    }

    // Follows one edit from first key to saved row. Keystrokes reach the cell at once, while the
    // old row stays available through rowBeforeEdit until the row is left.
    void typingChangesEveryKeystrokeAndCommitsOnLeavingTheRow()
    {
        clickCell(grid(), 0, 2);
        QCOMPARE(grid().row(), 0);
        QCOMPARE(grid().col(), 2);
        m_log.take();
        // The first key replaces alpha instead of adding to it, so the cell reads x and then xy.
        type(grid(), QStringLiteral("xy"));
        QCOMPARE(grid().cellText(0, 2), QStringLiteral("xy"));
        // The row edit is announced once, before the first Change; the second key adds just its
        // own Change.
        QCOMPARE(m_log.take(), (QStringList{QStringLiteral("RowEditStarted 0"), QStringLiteral("Change"), QStringLiteral("Change")}));
        QCOMPARE(grid().rowBeforeEdit().value(2), QStringLiteral("alpha"));
        press(grid(), Qt::Key_Down);
        QCOMPARE(grid().row(), 1);
        // Leaving the row closes the cell first, then asks about the move, then saves the row, and
        // reports the move last. BeforeRowColChange names the target, row 1 column 2, but
        // RowColChange names the cell that was left, row 0 column 2.
        QCOMPARE(m_log.take(), (QStringList{QStringLiteral("BeforeColUpdate 2 [alpha]"), QStringLiteral("AfterColUpdate 2"),
                                            QStringLiteral("BeforeRowColChange 1 2"), QStringLiteral("BeforeUpdate"),
                                            QStringLiteral("AfterUpdate"), QStringLiteral("RowColChange 0 2")}));
        QVERIFY(!grid().isRowEditing());
        QCOMPARE(grid().cellText(0, 2), QStringLiteral("xy"));
    }

    // The cell ends as the typed X where the edit survives the veto, and as alpha where the
    // refusal of the column update undoes it.
    void vetoes_data()
    {
        QTest::addColumn<QString>("veto");
        QTest::addColumn<QString>("cellAfter");
        QTest::addColumn<bool>("stillEditing");
        QTest::newRow("BeforeUpdate keeps the edit on its row") << QStringLiteral("update") << QStringLiteral("X") << true;
        QTest::newRow("BeforeColUpdate restores the cell") << QStringLiteral("col") << QStringLiteral("alpha") << false;
        QTest::newRow("BeforeRowColChange stays") << QStringLiteral("move") << QStringLiteral("X") << true;
    }

    // All three vetoes keep the current cell in row 0 and prevent AfterUpdate. They differ in what
    // becomes of the typed text: refusing the column update restores the cell and, as nothing else
    // was changed, ends the row edit as well.
    void vetoes()
    {
        QFETCH(QString, veto);
        QFETCH(QString, cellAfter);
        QFETCH(bool, stillEditing);
        clickCell(grid(), 0, 2);
        // Set after the click, since a veto on moving would also refuse the click that is to
        // select the starting cell.
        m_log.vetoUpdate = veto == QStringLiteral("update");
        m_log.vetoColUpdate = veto == QStringLiteral("col");
        m_log.vetoRowColChange = veto == QStringLiteral("move");
        type(grid(), QStringLiteral("X"));
        press(grid(), Qt::Key_Down);
        QCOMPARE(grid().row(), 0);
        QCOMPARE(grid().cellText(0, 2), cellAfter);
        QCOMPARE(grid().isRowEditing(), stillEditing);
        QVERIFY(!m_log.events.contains(QStringLiteral("AfterUpdate")));
        if (stillEditing) {
            clickCell(grid(), 2, 1); // a click elsewhere is refused alike
            QCOMPARE(grid().row(), 0);
            // A refused click must not leave a selection behind on the cell that was clicked, or
            // the grid would show one cell as active and another as selected.
            QVERIFY(!grid().selectionModel()->isSelected(grid().model()->index(2, 1)));
        }
        // Saving by code asks the same handlers as leaving the row and reports their refusal by
        // returning false.
        if (m_log.vetoUpdate)
            QVERIFY(!grid().commitRow());
        m_log.vetoUpdate = m_log.vetoColUpdate = m_log.vetoRowColChange = false;
        // With the vetoes lifted the pending edit is saved. In the column case nothing is pending
        // any more, and the call still returns true.
        QVERIFY(grid().commitRow());
        QVERIFY(!grid().isRowEditing());
        QVERIFY(grid().commitRow()); // nothing pending
    }

    // Tab closes the cell, which raises AfterColUpdate, but the row stays in edit until Tab goes
    // past its last column. The path is column 1, 2, 3 and then row 1.
    void tabMovesOnAndLeavesTheRowAtItsEnd()
    {
        clickCell(grid(), 0, 1);
        type(grid(), QStringLiteral("11"));
        press(grid(), Qt::Key_Tab);
        QCOMPARE(grid().col(), 2);
        QVERIFY(m_log.events.contains(QStringLiteral("AfterColUpdate 1")));
        QVERIFY(grid().isRowEditing());
        type(grid(), QStringLiteral("t"));
        // Return ends the typing and stays in the cell, so it still takes two Tabs to reach the
        // next row.
        press(grid(), Qt::Key_Return);
        QCOMPARE(grid().cellText(0, 2), QStringLiteral("t"));
        press(grid(), Qt::Key_Tab); // check-box column
        press(grid(), Qt::Key_Tab); // next row
        QCOMPARE(grid().row(), 1);
        QVERIFY(m_log.events.contains(QStringLiteral("AfterUpdate")));
        QCOMPARE(grid().rowValues(0), (QStringList{QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("t"), QStringLiteral("-1")}));
    }

    // The typed cell is the sole change to the row, so taking it back leaves nothing to save and
    // the row edit ends too. With a second changed cell the edit goes on, as
    // aRefusedDeleteKeepsTheEdit shows.
    void escapeTakesTheEditBack()
    {
        clickCell(grid(), 1, 2);
        type(grid(), QStringLiteral("zz"));
        press(grid(), Qt::Key_Escape);
        QCOMPARE(grid().cellText(1, 2), QStringLiteral("beta"));
        QVERIFY(!grid().isRowEditing());
    }

    // The model shows one line more than rows() counts, marked with a star in its header. Typing
    // there and moving away stores the line and puts a fresh add-row below it: rows() goes from 3
    // to 4 and the model from 4 to 5.
    void theAddRowBecomesARow()
    {
        QCOMPARE(grid().model()->rowCount(), 4);
        QCOMPARE(grid().model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("*"));
        clickCell(grid(), 3, 2);
        QVERIFY(grid().isAddRow());
        m_log.take();
        type(grid(), QStringLiteral("neu"));
        press(grid(), Qt::Key_Up);
        QCOMPARE(grid().rows(), 4);
        QCOMPARE(grid().model()->rowCount(), 5);
        // Cells nobody typed in stay empty, the check box included; it does not become 0.
        QCOMPARE(grid().rowValues(3), (QStringList{QString(), QString(), QStringLiteral("neu"), QString()}));
        QCOMPARE(grid().row(), 2);
        const QStringList events = m_log.take();
        // The insert is reported between the question and the final AfterUpdate. If AfterInsert
        // were missing, indexOf would give -1 and the first of the two checks would fail.
        QVERIFY(events.indexOf(QStringLiteral("AfterInsert")) > events.indexOf(QStringLiteral("BeforeUpdate")));
        QVERIFY(events.indexOf(QStringLiteral("AfterUpdate")) > events.indexOf(QStringLiteral("AfterInsert")));
    }

    void checkBoxesHoldMinusOneAndZero()
    {
        // Entered beside its box, the cell stays as it is.
        const QRect cell = grid().visualRect(grid().model()->index(1, 3));
        // Two pixels from the left edge is clear of the centred box, so this click makes the cell
        // current without turning the box over.
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 2, cell.center().y()));
        QCOMPARE(grid().cellText(1, 3), QStringLiteral("0"));
        m_log.take();
        press(grid(), Qt::Key_Space);
        QCOMPARE(grid().cellText(1, 3), QStringLiteral("-1"));
        QCOMPARE(grid().model()->index(1, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        press(grid(), Qt::Key_Space);
        QCOMPARE(grid().cellText(1, 3), QStringLiteral("0"));
        // Two flips bring the value back to 0, yet both count as a Change, and the row edit is
        // announced once.
        QCOMPARE(m_log.take(), (QStringList{QStringLiteral("RowEditStarted 1"), QStringLiteral("Change"), QStringLiteral("Change")}));
        // The box sits in the middle of the cell, and a click there turns it over.
        const QRect box = grid().checkBoxRect(1, 3);
        // A box and a cell whose widths differ by an odd number cannot share a centre pixel, hence
        // the tolerance of one.
        QVERIFY(qAbs(box.center().x() - cell.center().x()) <= 1);
        clickCell(grid(), 1, 3);
        QCOMPARE(grid().cellText(1, 3), QStringLiteral("-1"));
    }

    // Neither typed keys nor setActiveText get through to a locked column. The row edit must not
    // start either, or the grid would later try to save a row nobody changed.
    void lockedCellsTakeNoInput()
    {
        grid().setColumnLocked(1, true);
        clickCell(grid(), 0, 1);
        type(grid(), QStringLiteral("9"));
        grid().setActiveText(QStringLiteral("9"));
        QCOMPARE(grid().cellText(0, 1), QStringLiteral("10"));
        QVERIFY(!grid().isRowEditing());
    }

    // The column asked holds the first event expected after the Delete key, with the row numbers
    // as the log joins them.
    void deletes_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("veto");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::addColumn<QString>("asked");
        QTest::newRow("one row") << QList<int>{1} << false << QStringList{QStringLiteral("1|10|alpha|-1"), QStringLiteral("3|30|gamma|0")}
                                 << QStringLiteral("BeforeDelete 1");
        QTest::newRow("two rows") << QList<int>{0, 2} << false << QStringList{QStringLiteral("2|20|beta|0")}
                                  << QStringLiteral("BeforeDelete 0,2");
        QTest::newRow("refused") << QList<int>{1} << true
                                 << QStringList{QStringLiteral("1|10|alpha|-1"), QStringLiteral("2|20|beta|0"), QStringLiteral("3|30|gamma|0")}
                                 << QStringLiteral("BeforeDelete 1");
    }

    void deletes()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, veto);
        QFETCH(QStringList, rowsAfter);
        QFETCH(QString, asked);
        m_log.vetoDelete = veto;
        int prompts = 0;
        // The prompt stands in for the grid's question to the user and counts how often it is
        // asked.
        grid().setDeletePrompt([&](int) {
            ++prompts;
            return true;
        });
        // Clicks on row headers select whole rows. The first click is plain and starts a new
        // selection; the later ones hold Control and add to it. The rectangle is in the
        // coordinates of the header's viewport, which receives the click.
        for (int i = 0; i < selected.size(); ++i) {
            const QRect header(0, grid().verticalHeader()->sectionViewportPosition(selected.at(i)), grid().verticalHeader()->width(),
                               grid().verticalHeader()->sectionSize(selected.at(i)));
            QTest::mouseClick(grid().verticalHeader()->viewport(), Qt::LeftButton,
                              i == 0 ? Qt::NoModifier : Qt::ControlModifier, header.center());
        }
        m_log.take();
        press(grid(), Qt::Key_Delete);
        QCOMPARE(gridRows(grid()), rowsAfter);
        // value(0) yields an empty string for an empty log, so a missing event shows as a failed
        // comparison and not as an access out of range.
        QCOMPARE(m_log.events.value(0), asked);
        // The handlers come before the prompt: once one of them refuses, the user is not asked at
        // all. Without a veto there is one question, for two rows as well.
        QCOMPARE(prompts, veto ? 0 : 1);
        QCOMPARE(m_log.events.contains(QStringLiteral("AfterDelete")), !veto);
    }

    void deletingTheRowBeingEditedDropsTheEdit()
    {
        clickCell(grid(), 1, 2);
        type(grid(), QStringLiteral("q"));
        m_log.take();
        // The key goes to the open editor, which must pass Ctrl+Delete on as a delete of the row.
        press(grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(gridRows(grid()), (QStringList{QStringLiteral("1|10|alpha|-1"), QStringLiteral("3|30|gamma|0")}));
        QVERIFY(!grid().isRowEditing());
        // A row about to go is not saved first, so its handlers are not asked to accept the
        // half-typed text.
        QVERIFY(!m_log.events.contains(QStringLiteral("BeforeUpdate")));
        QCOMPARE(grid().row(), 1); // the row that slid up
    }

    // The row before the edit is listed in full, as it is compared both with what handlers see
    // during the question and with rowBeforeEdit afterwards.
    void aRefusedDeleteKeepsTheEdit_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("byHandler"); // else by the grid's own prompt
        QTest::addColumn<QStringList>("rowBefore");
        QTest::newRow("stored row, handler") << 1 << true << QStringList{QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("beta"), QStringLiteral("0")};
        QTest::newRow("stored row, prompt") << 1 << false << QStringList{QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("beta"), QStringLiteral("0")};
        QTest::newRow("add-row, handler") << 3 << true << QStringList{QString(), QString(), QString(), QString()};
    }

    // While the delete question is open the row shows its stored values, and after a refusal the
    // typed ones have to return, together with the open editor. The test changes two cells so that
    // it can tell the row's edit from the current cell's.
    void aRefusedDeleteKeepsTheEdit()
    {
        QFETCH(int, row);
        QFETCH(bool, byHandler);
        QFETCH(QStringList, rowBefore);
        m_log.vetoDelete = byHandler;
        QStringList seenByHandlers;
        // Reads the row while the signal is being raised. For row 1 that gives 20 and beta
        // although 77 and typed were entered; for the add-row it gives four empty cells.
        connect(&grid(), &EditGrid::beforeDelete, this, [&] { seenByHandlers = grid().rowValues(row); });
        grid().setDeletePrompt([](int) { return false; });
        clickCell(grid(), row, 1);
        type(grid(), QStringLiteral("77"));
        press(grid(), Qt::Key_Tab);
        type(grid(), QStringLiteral("typed"));
        press(grid(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(seenByHandlers, rowBefore); // the question is about the row as stored
        QVERIFY(!m_log.events.contains(QStringLiteral("AfterDelete")));
        QCOMPARE(grid().cellText(row, 1), QStringLiteral("77"));
        QCOMPARE(grid().cellText(row, 2), QStringLiteral("typed"));
        QVERIFY(grid().isRowEditing());
        QCOMPARE(grid().rowBeforeEdit(), rowBefore);
        QVERIFY(grid().cellEditor());
        QCOMPARE(qobject_cast<QLineEdit *>(grid().cellEditor())->text(), QStringLiteral("typed"));
        // Typing goes on in the same cell; Escape takes back only that cell's typing.
        type(grid(), QStringLiteral("!"));
        QCOMPARE(grid().cellText(row, 2), QStringLiteral("typed!"));
        press(grid(), Qt::Key_Escape);
        // Column 2 returns to beta, or to empty on the add-row, while the 77 in column 1 stays and
        // keeps the row in edit.
        QCOMPARE(grid().cellText(row, 2), rowBefore.value(2));
        QCOMPARE(grid().cellText(row, 1), QStringLiteral("77"));
        m_log.take();
        // The edit that survived the refusal can still be saved, and on the add-row this turns it
        // into stored row 3.
        QVERIFY(grid().commitRow());
        QVERIFY(m_log.events.contains(QStringLiteral("AfterUpdate")));
        QCOMPARE(grid().rowValues(row).value(1), QStringLiteral("77"));
    }

    // The second click finds the cell already current and may count with the first as a double
    // click. Typing must still replace beta, leaving X alone.
    void typingRightAfterAClickOnTheCurrentCellEdits()
    {
        clickCell(grid(), 1, 2);
        clickCell(grid(), 1, 2);
        type(grid(), QStringLiteral("X"));
        QCOMPARE(grid().cellText(1, 2), QStringLiteral("X"));
    }

    // Picking from the list counts as one user edit: one RowEditStarted and one Change, whatever
    // the length of the text. The value written is Datei from the list's first column, not the 2
    // beside it.
    void dropDownWritesItsFirstColumnWithOneChange()
    {
        // The list is a local of the test and is gone before cleanup destroys the grid it was
        // given.
        GridDropDown list(&grid());
        list.setColumns({QStringLiteral("Aktion"), QStringLiteral("ID")});
        list.addRow({QStringLiteral("Ping"), QStringLiteral("1")});
        list.addRow({QStringLiteral("Datei"), QStringLiteral("2")});
        QCOMPARE(list.columnIndex(QStringLiteral("id")), 1);
        grid().setColumnDropDown(2, &list);
        clickCell(grid(), 0, 2);
        m_log.take();
        press(grid(), Qt::Key_F4);
        QVERIFY(list.isDroppedDown());
        // Moves the list's current row without writing to the grid; the cell changes on the Return
        // that follows. That key goes to the list's view, as keyTarget knows just the grid and its
        // editor.
        list.setRow(1);
        QTest::keyClick(list.view(), Qt::Key_Return);
        QVERIFY(!list.isDroppedDown());
        QCOMPARE(grid().cellText(0, 2), QStringLiteral("Datei"));
        QCOMPARE(m_log.take(), (QStringList{QStringLiteral("RowEditStarted 0"), QStringLiteral("Change")}));
    }

    // A list of up to its row limit opens with every row whole under its header, no scroll
    // bar; a longer one shows the limit's rows whole and scrolls.
    void dropDownOpensHighEnoughForItsRows_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("one") << QStringList{QStringLiteral("Datei")};
        QTest::newRow("two sources") << QStringList{QStringLiteral("Datei"), QStringLiteral("Ping")};
        QTest::newRow("three file actions") << QStringList{QStringLiteral("Datei erschienen"), QStringLiteral("Datei verschwunden"),
                                                           QStringLiteral("Dateigröße geändert")};
        // Built four entries longer than the limit and then cut to exactly the limit for one case,
        // so the two cases lie on either side of the point where scrolling starts.
        QStringList many;
        for (int i = 1; i <= GridDropDown::RowLimit + 4; ++i)
            many << QStringLiteral("SMS Dienst %1").arg(i);
        QTest::newRow("at the limit") << many.mid(0, GridDropDown::RowLimit);
        QTest::newRow("beyond the limit") << many;
    }

    void dropDownOpensHighEnoughForItsRows()
    {
        QFETCH(QStringList, entries);
        GridDropDown list(&grid());
        list.setColumns({QStringLiteral("Name")});
        for (const QString &entry : std::as_const(entries))
            list.addRow({entry});
        grid().setColumnDropDown(2, &list);
        clickCell(grid(), 0, 2);
        press(grid(), Qt::Key_F4);
        QVERIFY(list.isDroppedDown());
        // Gives the opened list time to lay itself out before its parts are measured.
        QTest::qWait(50);
        QTableView *view = list.view();
        const QHeaderView *header = view->horizontalHeader();
        // The number of rows that must be whole without scrolling: all of a short list, RowLimit
        // of a longer one.
        const int shown = qMin(int(entries.size()), GridDropDown::RowLimit);
        int rowsHeight = 0;
        for (int r = 0; r < shown; ++r)
            rowsHeight += view->rowHeight(r);
        // Frame, header and rows: the list is as high as they are together.
        QCOMPARE(list.height(), list.openHeight());
        // The viewport is what remains without frame and header. Equal heights mean that no row is
        // cut and no empty strip is left under the last one.
        QCOMPARE(view->viewport()->height(), rowsHeight);
        QVERIFY(header->isVisible());
        QCOMPARE(header->height(), header->sizeHint().height());
        QVERIFY(list.contentsRect().contains(view->geometry()));
        for (int r = 0; r < shown; ++r) {
            const QRect rect = view->visualRect(view->model()->index(r, 0));
            QVERIFY2(view->viewport()->rect().contains(rect), qPrintable(entries.at(r)));
            // The text must be narrower than its cell, or the entry would be shown cut off. The
            // entry itself is the failure message, which tells the rows of a case apart.
            const int textWidth = view->fontMetrics().horizontalAdvance(entries.at(r));
            QVERIFY2(textWidth < rect.width(), qPrintable(entries.at(r)));
        }
        // The bar appears with the first entry beyond the limit and not at the limit itself.
        QCOMPARE(view->verticalScrollBar()->isVisible(), entries.size() > GridDropDown::RowLimit);
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        list.closeUp();
    }

    // A list opens under its cell, or above it where the screen has no room below (the window
    // low on the screen, maximised or dragged down), and stays within the screen's sides: wholly
    // on the cell's screen and touching the cell. The window is moved so that the cell's corner
    // `corner` lies at `at`.
    void dropDownStaysOnTheScreenBesideItsCell_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<Qt::Corner>("corner");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("below");
        // The available geometry leaves out areas the desktop keeps for itself, such as a task
        // bar, so the positions below are where a list may really open.
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        const int middle = free.top() + 200;
        QTest::newRow("room below") << 0 << Qt::TopLeftCorner << QPoint(free.left() + 300, middle) << true;
        // As reported: the cell ends 13 pixels above the screen's bottom.
        QTest::newRow("bottom of the screen") << 2 << Qt::BottomLeftCorner << QPoint(free.left() + 300, free.bottom() - 13) << false;
        // The cell's last pixel row is the last one available, which leaves no room at all below
        // it.
        QTest::newRow("at the bottom edge") << 2 << Qt::BottomLeftCorner << QPoint(free.left() + 300, free.bottom()) << false;
        QTest::newRow("right edge") << 0 << Qt::TopRightCorner << QPoint(free.right(), middle) << true;
        QTest::newRow("bottom right corner") << 2 << Qt::BottomRightCorner << free.bottomRight() - QPoint(0, 13) << false;
        // The cell starts 30 pixels outside the screen, so a list aligned with its left edge would
        // be cut; it has to move right and still touch the cell.
        QTest::newRow("left edge, cell partly off") << 0 << Qt::TopLeftCorner << QPoint(free.left() - 30, middle) << true;
    }

    void dropDownStaysOnTheScreenBesideItsCell()
    {
        QFETCH(int, row);
        QFETCH(Qt::Corner, corner);
        QFETCH(QPoint, at);
        QFETCH(bool, below);
        GridDropDown list(&grid());
        list.setColumns({QStringLiteral("Name")});
        // The literals contain letters outside ASCII and are read as UTF-8.
        for (const char *action : {"Datei erschienen", "Datei verschwunden", "Dateigröße geändert"})
            list.addRow({QString::fromUtf8(action)});
        grid().setColumnDropDown(2, &list);
        const QRect free = grid().screen()->availableGeometry();
        QWidget *viewport = grid().viewport();
        // Relative to the viewport, so it stays right when the window moves. The lambdas below map
        // it to the screen afresh at each call.
        const QRect local = grid().visualRect(grid().model()->index(row, 2));
        const auto cellOnScreen = [&] { return QRect(viewport->mapToGlobal(local.topLeft()), local.size()); };
        const auto cellCorner = [&] {
            const QRect cell = cellOnScreen();
            return corner == Qt::TopLeftCorner ? cell.topLeft()
                 : corner == Qt::TopRightCorner ? cell.topRight()
                 : corner == Qt::BottomLeftCorner ? cell.bottomLeft() : cell.bottomRight();
        };
        // The window's frame, which the move places, may be known only once the window is on
        // the screen: move again until the cell is where it should be.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            // Moves the window by the distance still missing. With the corner at 100,100 and
            // wanted at 300,200 the window goes 200 right and 100 down. The block runs again until
            // the corner fits or two seconds have passed.
            if (cellCorner() != at)
                grid().move(grid().pos() + at - cellCorner());
            return cellCorner() == at;
        }(), 2000);

        clickCell(grid(), row, 2);
        press(grid(), Qt::Key_F4);
        QVERIFY(list.isDroppedDown());
        const QRect shown = list.geometry();
        const QRect beside = cellOnScreen();
        // Puts both rectangles and the screen size into the failure message, since the result
        // depends on the screen the test runs on.
        const QString where = QStringLiteral("list %1,%2 %3x%4 beside cell %5,%6 %7x%8 on %9x%10")
                                  .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                  .arg(beside.x()).arg(beside.y()).arg(beside.width()).arg(beside.height())
                                  .arg(free.width()).arg(free.height());
        QVERIFY2(free.contains(shown), qPrintable(where));
        QCOMPARE(list.height(), list.openHeight()); // whole, there is room on one side
        // QRect's bottom is the last pixel row inside it. A cell with top 100 and height 24 ends
        // at 123, so a list directly below starts at 124; above the cell the same sum is made from
        // the list's side.
        if (below)
            QVERIFY2(shown.top() == beside.bottom() + 1, qPrintable(where));
        else
            QVERIFY2(shown.bottom() + 1 == beside.top(), qPrintable(where));
        // The two horizontal ranges must overlap by at least one pixel, which allows the list to
        // shift sideways at the screen's edges.
        QVERIFY2(shown.left() <= beside.right() && shown.right() >= beside.left(), qPrintable(where));
        list.closeUp();
    }

    // The active cell of a column with a list shows a button at its right end; a click on it
    // opens the list beside the cell, a click on a row picks it as typing would: one change.
    void dropDownButtonOpensTheListAndAClickPicks_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("cell selected") << false;
        QTest::newRow("cell editor open") << true;
    }

    void dropDownButtonOpensTheListAndAClickPicks()
    {
        QFETCH(bool, editing);
        GridDropDown list(&grid());
        list.setColumns({QStringLiteral("Name")});
        list.addRow({QStringLiteral("Ping")});
        list.addRow({QStringLiteral("Datei")});
        grid().setColumnDropDown(2, &list);
        clickCell(grid(), 0, 2);
        // F2 opens the cell editor, so the button has to work beside an open editor as well as on
        // a cell that is just selected.
        if (editing)
            press(grid(), Qt::Key_F2);
        m_log.take();

        QAbstractButton *button = grid().dropDownButton();
        QVERIFY(button->isVisible());
        const QRect cell = grid().visualRect(grid().currentIndex());
        QVERIFY(cell.contains(button->geometry()));
        // The button ends on the cell's last pixel column and leaves the rest of the width to the
        // value.
        QCOMPARE(button->geometry().right(), cell.right());
        QVERIFY(button->width() < cell.width());
        if (editing) {
            QVERIFY(grid().cellEditor());
            QVERIFY(!grid().cellEditor()->geometry().intersects(button->geometry())); // the button is not covered
        }
        // A screen reader has just this name to announce, as the button's meaning is otherwise
        // carried by its look.
        QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(button);
        QVERIFY(readable);
        QCOMPARE(readable->text(QAccessible::Name), QStringLiteral("Liste öffnen"));
        QVERIFY(!button->toolTip().isEmpty());

        GridMouse::clickDropButton(grid());
        QVERIFY(list.isDroppedDown());
        const QRect shown = list.geometry();
        // The list is placed in screen coordinates, so the cell is mapped there before the two are
        // compared.
        const QRect beside(grid().viewport()->mapToGlobal(cell.topLeft()), cell.size());
        QCOMPARE(shown.top(), beside.bottom() + 1);
        QCOMPARE(shown.left(), beside.left());
        // Opening the list is not yet an edit; the row edit starts with the pick.
        QVERIFY(m_log.take().isEmpty());

        GridMouse::clickListRow(list, QStringLiteral("Datei"));
        QVERIFY(!list.isDroppedDown());
        QCOMPARE(grid().cellText(0, 2), QStringLiteral("Datei"));
        QCOMPARE(m_log.take(), (QStringList{QStringLiteral("RowEditStarted 0"), QStringLiteral("Change")}));
        // The row as it was is kept in both cases, so a pick can be taken back like typed text.
        QCOMPARE(grid().rowBeforeEdit().value(2), QStringLiteral("alpha"));
    }

    // A column with a list is as wide as its values and the button beside them: the active cell
    // shows its value whole, as a combo box does.
    void dropDownColumnShowsValuesWholeBesideTheButton_data()
    {
        QTest::addColumn<bool>("asSample");
        QTest::newRow("a typical value") << true;
        QTest::newRow("a row's value") << false;
    }

    void dropDownColumnShowsValuesWholeBesideTheButton()
    {
        QFETCH(bool, asSample);
        const QString value = QStringLiteral("Rechner antwortet nicht mehr");
        GridDropDown list(&grid());
        list.setColumns({QStringLiteral("Name")});
        grid().setColumnDropDown(2, &list);
        // The width may come from a sample set for the column or from a value in one of its cells.
        // Each case provides one of the two, so neither can hide a failure of the other.
        if (asSample)
            grid().columnFit().setSamples(2, {value});
        else
            grid().setCellText(1, 2, value);
        // Has to follow the sample or cell text, as the fit is worked out from what is there when
        // it is called.
        grid().fitColumns();
        clickCell(grid(), 1, 2);
        QVERIFY(grid().dropDownButton()->isVisible());
        // What the button leaves of the column must hold the whole text.
        QVERIFY(grid().columnWidth(2) - grid().dropDownButton()->width() >= grid().columnFit().textWidth(value));
    }

    // A value that fits its cell but runs on under the button shows whole on hover.
    void valueUnderTheButtonShowsWholeOnHover()
    {
        const QString value = QStringLiteral("Rechner antwortet nicht mehr");
        GridDropDown list(&grid());
        list.setColumns({QStringLiteral("Name")});
        grid().setColumnDropDown(2, &list);
        grid().setCellText(1, 2, value);
        const int textWidth = grid().columnFit().textWidth(value);
        // Eight pixels more than the text are enough for the cell alone but not for the text with
        // the button beside it.
        grid().setColumnWidth(2, textWidth + 8);
        const QModelIndex cell = grid().model()->index(1, 2);
        QCOMPARE(CutCellToolTip::cutText(grid(), cell), QString()); // no button yet: it fits
        clickCell(grid(), 1, 2);
        QVERIFY(grid().dropDownButton()->isVisible());
        // Clicking changed neither text nor width. The value now counts as cut because the cell
        // became active and got its button.
        QCOMPARE(CutCellToolTip::cutText(grid(), cell), value);
    }

    // The button stands only on a cell whose list can be opened and written from.
    void dropDownButtonOnlyWhereAListOpens_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("shown");
        QTest::newRow("column with a list") << 2 << QString() << true;
        QTest::newRow("column without a list") << 1 << QString() << false;
        QTest::newRow("locked column") << 2 << QStringLiteral("locked") << false;
        QTest::newRow("no updates allowed") << 2 << QStringLiteral("read-only") << false;
        // A reload removes the row under the active cell, and the button must not stay behind on a
        // cell that is gone.
        QTest::newRow("after a reload") << 2 << QStringLiteral("reloaded") << false;
    }

    void dropDownButtonOnlyWhereAListOpens()
    {
        QFETCH(int, column);
        QFETCH(QString, state);
        QFETCH(bool, shown);
        GridDropDown list(&grid());
        list.setColumns({QStringLiteral("Name")});
        list.addRow({QStringLiteral("Ping")});
        grid().setColumnDropDown(2, &list);
        // The cell becomes active first and the state changes afterwards, so for column 2 this
        // checks that a button already standing is taken away and not merely that none appears.
        clickCell(grid(), 1, column);
        if (state == QStringLiteral("locked"))
            grid().setColumnLocked(2, true);
        else if (state == QStringLiteral("read-only"))
            grid().setAllowUpdate(false);
        else if (state == QStringLiteral("reloaded"))
            grid().removeAll();
        QCOMPARE(grid().dropDownButton()->isVisible(), shown);
        // Leaving the cell takes the button away.
        clickCell(grid(), 0, 1);
        QVERIFY(!grid().dropDownButton()->isVisible());
    }

    // A row's context menu, from its header or one of its cells, deletes as the Delete key does:
    // the rows selected through their headers when the click is on one of them, else the
    // clicked row; the same handlers and the same question.
    void rowMenuDeletesAsTheDeleteKey_data()
    {
        QTest::addColumn<bool>("onHeader");
        QTest::addColumn<QList<int>>("selected"); // through the row headers first
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::addColumn<QString>("asked");
        // Short names for the three stored rows, so the expected remainder of each case can be
        // read at a glance.
        const QString a = QStringLiteral("1|10|alpha|-1"), b = QStringLiteral("2|20|beta|0"), c = QStringLiteral("3|30|gamma|0");
        QTest::newRow("a cell's row") << false << QList<int>{} << 1 << true << QStringList{a, c} << QStringLiteral("BeforeDelete 1");
        QTest::newRow("a header's row") << true << QList<int>{} << 1 << true << QStringList{a, c} << QStringLiteral("BeforeDelete 1");
        QTest::newRow("header in the selection") << true << QList<int>{0, 2} << 2 << true << QStringList{b}
                                                 << QStringLiteral("BeforeDelete 0,2");
        QTest::newRow("cell in the selection") << false << QList<int>{0, 2} << 0 << true << QStringList{b}
                                               << QStringLiteral("BeforeDelete 0,2");
        // Rows 0 and 2 are selected but the click is on row 1, so row 1 alone goes and the
        // selected ones stay.
        QTest::newRow("cell outside the selection") << false << QList<int>{0, 2} << 1 << true << QStringList{a, c}
                                                    << QStringLiteral("BeforeDelete 1");
        QTest::newRow("question refused") << false << QList<int>{} << 1 << false << QStringList{a, b, c}
                                          << QStringLiteral("BeforeDelete 1");
    }

    void rowMenuDeletesAsTheDeleteKey()
    {
        QFETCH(bool, onHeader);
        QFETCH(QList<int>, selected);
        QFETCH(int, clicked);
        QFETCH(bool, answer);
        QFETCH(QStringList, rowsAfter);
        QFETCH(QString, asked);
        int prompts = 0;
        grid().setDeletePrompt([&](int) {
            ++prompts;
            return answer;
        });
        for (int i = 0; i < selected.size(); ++i)
            QTest::mouseClick(grid().verticalHeader()->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              GridMouse::rowHeaderRect(grid(), selected.at(i)).center());
        m_log.take();
        if (onHeader)
            GridMouse::rightClickRowHeader(grid(), clicked);
        else
            GridMouse::rightClickCell(grid(), clicked, 2);
        QMenu *menu = GridMouse::shownMenu();
        QVERIFY(menu);
        QVERIFY(GridMouse::entry(menu, QStringLiteral("Zeile löschen"))->isEnabled());
        // Opening the menu must not delete or ask anything yet. Taking the log here also drops
        // what the right click raised, so the first event after the menu entry is the delete
        // question.
        QVERIFY(gridRows(grid()).size() == 3 && m_log.take().filter(QStringLiteral("Delete")).isEmpty());
        GridMouse::clickEntry(menu, QStringLiteral("Zeile löschen"));
        QVERIFY(!menu->isVisible());
        QCOMPARE(gridRows(grid()), rowsAfter);
        QCOMPARE(m_log.events.value(0), asked);
        // One question per delete, for two selected rows as well as for a refused one.
        QCOMPARE(prompts, 1);
        QCOMPARE(m_log.events.contains(QStringLiteral("AfterDelete")), answer);
    }

    // A new row that its handlers do not let go (incomplete) is dropped through its own menu; a
    // click on another row is refused as a left click would be and opens no menu. The add-row
    // nobody typed in offers nothing to delete.
    void rowMenuDropsAHalfFilledNewRow()
    {
        // Stands for a handler that rejects an incomplete row, so the new row can be neither saved
        // nor left.
        m_log.vetoUpdate = true;
        grid().setDeletePrompt([](int) { return true; });
        clickCell(grid(), 3, 1);
        GridMouse::rightClickRowHeader(grid(), 3);
        QMenu *menu = GridMouse::shownMenu();
        QVERIFY(menu);
        QVERIFY(!GridMouse::entry(menu, QStringLiteral("Zeile löschen"))->isEnabled());
        // Closed before typing goes on, so that the later check for a shown menu cannot find this
        // one.
        menu->close();

        type(grid(), QStringLiteral("40"));
        QVERIFY(grid().isRowEditing());
        // The right click would move to row 0, which means saving row 3 first. The veto refuses
        // that, so the current row stays 3 and no menu opens.
        GridMouse::rightClickCell(grid(), 0, 2);
        QVERIFY(!GridMouse::shownMenu());
        QCOMPARE(grid().row(), 3);
        m_log.take();
        GridMouse::rightClickCell(grid(), 3, 2);
        menu = GridMouse::shownMenu();
        QVERIFY(menu);
        GridMouse::clickEntry(menu, QStringLiteral("Zeile löschen"));
        QVERIFY(!grid().isRowEditing());
        QCOMPARE(grid().rows(), 3);
        // Index 3 is the add-row again, with its four cells empty. The typed 40 is gone and the
        // number of stored rows has not changed.
        QCOMPARE(grid().rowValues(3), QStringList(4, QString()));
        QVERIFY(m_log.events.contains(QStringLiteral("AfterDelete")));
        // Dropping the row does not pass through saving, so the veto that held it cannot stop the
        // delete. The earlier refused move did ask, which is why the log was taken before the
        // second right click.
        QVERIFY(!m_log.events.contains(QStringLiteral("BeforeUpdate")));
    }

    // A cell's whole text reaches its editor, however long: a key typed there keeps it.
    void editorShowsALongCellWhole()
    {
        // Longer than the 32767 characters a QLineEdit accepts by default, so the text would
        // arrive cut, and the next key would write the cut text back to the cell.
        const QString stored(40000, u'x');
        grid().setCellText(0, 2, stored);
        clickCell(grid(), 0, 2);
        grid().edit(grid().currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(grid().cellEditor());
        QVERIFY(editor);
        QCOMPARE(editor->text().size(), stored.size());
        // Goes to the end without selecting, so that the key adds to the text and does not replace
        // it.
        editor->end(false);
        QTest::keyClick(editor, Qt::Key_Y);
        QCOMPARE(grid().cellText(0, 2), stored + u'y');
    }

    // The first key reaches the grid and opens the editor; the next two go to the editor. The
    // filter must see all three once and with the grid as the watched object, and a key it
    // swallows must not arrive in the editor.
    void keyFiltersSeeEditorKeysAsTheGrids()
    {
        KeySpy spy;
        grid().addKeyFilter(&spy);
        clickCell(grid(), 0, 2);
        type(grid(), QStringLiteral("a"));
        QVERIFY(grid().cellEditor());
        type(grid(), QStringLiteral("b"));
        spy.swallow = Qt::Key_C;
        type(grid(), QStringLiteral("c"));
        QCOMPARE(grid().cellText(0, 2), QStringLiteral("ab"));
        QCOMPARE(spy.seen.size(), 3);
        for (const auto &seen : spy.seen)
            QCOMPARE(seen.first, static_cast<QObject *>(&grid()));
        QCOMPARE(spy.seen.at(1).second, int(Qt::Key_B));
    }

    // Checks that the hook reports down, press and up for keys in the grid and in its editor
    // alike, and that a handler can change or drop a character before it is written.
    void gridKeyHookSpeaksForGridAndEditor()
    {
        GridKeyHook *hook = GridKeyHook::of(&grid());
        // A second request for the same grid returns the same hook, so handlers connected in
        // different places share one object.
        QCOMPARE(GridKeyHook::of(&grid()), hook);
        QStringList log;
        connect(hook, &GridKeyHook::KeyDown, this, [&](KeyCodeArgs *a) { log << QStringLiteral("D%1").arg(a->keyCode); });
        connect(hook, &GridKeyHook::KeyUp, this, [&](KeyCodeArgs *a) { log << QStringLiteral("U%1").arg(a->keyCode); });
        // The code is logged before it is changed, so the log shows 120 for x although Y is
        // written. Setting it to 0 drops the character, as z shows.
        connect(hook, &GridKeyHook::KeyPress, this, [&](KeyAsciiArgs *a) {
            log << QStringLiteral("P%1").arg(a->keyAscii);
            if (a->keyAscii == 'x')
                a->keyAscii = 'Y';
            if (a->keyAscii == 'z')
                a->keyAscii = 0;
        });
        // Press and release each go where the focus is then, as a user's would.
        const auto stroke = [](Qt::Key key, const QString &text) {
            // The focus is asked for again before the release. The first x opens the editor and so
            // moves the focus, and its release arrives there but must still be reported once.
            QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), key, text, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), key, text, Qt::NoModifier);
        };
        clickCell(grid(), 0, 2);
        stroke(Qt::Key_X, QStringLiteral("x")); // to the grid, which opens the editor with the Y
        QVERIFY(grid().cellEditor());
        for (const QChar c : QStringLiteral("azx"))
            stroke(static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
        stroke(Qt::Key_Tab, QStringLiteral("\t"));
        // The strokes x, a, z, x give Y, a, nothing and Y.
        QCOMPARE(grid().cellText(0, 2), QStringLiteral("YaY"));
        QCOMPARE(grid().col(), 3);
        // D and U carry key codes, 88 for X and 65 for A, and P carries character codes, 120 for x
        // and 97 for a. Tab comes as 9 in all three, which is not Qt's own value for that key.
        QCOMPARE(log.join(u' '), QStringLiteral("D88 P120 U88 D65 P97 U65 D90 P122 U90 D88 P120 U88 D9 P9 U9"));
    }

    // Grid and editor count as one control: focus passing into the editor raises no lostFocus, and
    // focus going to another window raises it once.
    void focusIsOneControlWithItsEditor()
    {
        QLineEdit outside;
        outside.show();
        QSignalSpy got(&grid(), &EditGrid::gotFocus);
        QSignalSpy lost(&grid(), &EditGrid::lostFocus);
        QApplication::setActiveWindow(&grid());
        grid().setFocus();
        clickCell(grid(), 0, 2);
        type(grid(), QStringLiteral("a")); // focus moves into the editor
        QVERIFY(grid().cellEditor() && grid().cellEditor()->hasFocus());
        QCOMPARE(lost.count(), 0);
        QApplication::setActiveWindow(&outside);
        outside.setFocus();
        QCOMPARE(lost.count(), 1);
        // The grid may already have had the focus when the spy was set up, so none or one gotFocus
        // is right; a second would mean the editor's focus was reported separately.
        QVERIFY(got.count() <= 1);
    }

    void headAndButtonClicks()
    {
        grid().setColumnStyle(2, GridColumnStyle::Button);
        // The section's position is taken relative to the header's viewport, which receives the
        // click, over the full height of the header.
        const QRect head(grid().horizontalHeader()->sectionViewportPosition(1), 0, grid().horizontalHeader()->sectionSize(1),
                         grid().horizontalHeader()->height());
        QTest::mouseClick(grid().horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, head.center());
        clickCell(grid(), 1, 2);
        const QStringList events = m_log.take();
        // Looks for single entries instead of comparing the whole log, because clicking the cell
        // also moves the current cell and raises the events of that move.
        QVERIFY(events.contains(QStringLiteral("HeadClick 1")));
        QVERIFY(events.contains(QStringLiteral("BtnClick 2")));
    }

    // Only the left button presses a button cell; the right one is the row's menu's.
    void rightButtonPressesNoButtonCell()
    {
        grid().setColumnStyle(2, GridColumnStyle::Button);
        // The left click makes the cell current and raises its own BtnClick, which is then dropped
        // from the log. What follows can come from the right button alone.
        clickCell(grid(), 1, 2);
        m_log.take();
        const QRect rect = grid().visualRect(grid().model()->index(1, 2));
        QTest::mouseClick(grid().viewport(), Qt::RightButton, Qt::NoModifier, rect.center());
        QVERIFY(!m_log.take().contains(QStringLiteral("BtnClick 2")));
    }

    // Reads the cell the way a screen reader does, through the accessible table interface. Rows
    // and columns count as in the model, the hidden column included, so 1, 2 is beta.
    void cellsReachAssistiveTechnology()
    {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid());
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface *cell = table->tableInterface()->cellAt(1, 2);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("beta"));
    }
};

// Supplies a main function with a QApplication, which widgets need. The generated meta-object code
// is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestEditGrid)
#include "tst_editgrid.moc"
