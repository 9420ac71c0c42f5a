/*
 * Drives a shown EditGrid with simulated clicks and key presses and checks what a clsGridChange
 * bound to it records in its four sets: inserted, changed, deleted and, as "unchanged", the former
 * values. Before each test a new grid, tracker and modal recorder are built; short script lines
 * are then turned into input events, and grid rows and recordsets are flattened to "a|b|c" strings
 * for comparing. Further tests call the merge, fill, number and quoting helpers directly, with
 * recordsets built in memory or with SQLite files in a temporary directory. Message boxes and
 * error dialogs go to the recorder, so their number and text can be checked too.
 */
#include "DbConnection.h"
#include "EditGrid.h"
#include "ErrPtnr.h"
#include "ErrorNumberOf.h"
#include "ModalRecorder.h"
#include "Recordset.h"
#include "TestDatabase.h"
#include "WholeNumber.h"
#include "clsAnimation.h"
#include "clsGridChange.h"
#include "frmAnimation.h"
#include "modGrid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// While a cell is being edited the keys have to reach its editor widget, otherwise the grid
// itself. Callers ask again for each key, because a key can open or close the editor. The cast
// gives both branches of the conditional one pointer type.
QWidget *keyTarget(EditGrid &grid)
{
    return grid.cellEditor() ? grid.cellEditor() : static_cast<QWidget *>(&grid);
}

// The event goes to the viewport because visualRect is in viewport coordinates. A row equal to
// grid.rows() means the add-row: with the fixture's three rows 0 to 2, "click 3 Text" lands there.
void clickCell(EditGrid &grid, int row, int column)
{
    const QRect rect = grid.visualRect(grid.model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Builds the header cell by hand from the section's position and size, in coordinates of the
// header's viewport, which therefore gets the click. The modifiers decide whether the click starts
// a new selection or extends the present one.
void clickRowHeader(EditGrid &grid, int row, Qt::KeyboardModifiers modifiers)
{
    QHeaderView *header = grid.verticalHeader();
    const QRect rect(0, header->sectionViewportPosition(row), header->width(), header->sectionSize(row));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Gives one string per record with the fields joined by "|". Null is written as "~" so that it
// differs from an empty text: an added row with no number reads "1New|~|n". A closed set and a set
// without records both give an empty list, and the early return keeps moveFirst away from them.
QStringList records(Recordset set)
{
    QStringList out;
    if (!set.isOpen() || set.recordCount() == 0)
        return out;
    set.moveFirst();
    while (!set.isEOF()) {
        QStringList fields;
        for (int i = 0; i < set.fieldCount(); ++i)
            fields.append(set.value(i).isNull() ? QStringLiteral("~") : set.value(i).toString());
        out.append(fields.join(u'|'));
        set.moveNext();
    }
    return out;
}

// Joins the cell texts of each row, without the add-row, which rows() does not count. There is no
// mark for Null here: an empty cell leaves nothing between the bars, so the same added row reads
// "1New||n" in the grid and "1New|~|n" in the recordset.
QStringList gridRows(const EditGrid &grid)
{
    QStringList rows;
    for (int r = 0; r < grid.rows(); ++r)
        rows.append(grid.rowValues(r).join(u'|'));
    return rows;
}

// Builds a recordset without a database. The fields are appended before open; the set comes back
// open and still without records.
Recordset memorySet(const QList<QPair<QString, QMetaType::Type>> &fields)
{
    Recordset rs;
    for (const auto &f : fields)
        rs.appendField(f.first, f.second);
    rs.open();
    return rs;
}

// Key names count from the second element on. A list with a name in the first element only, such
// as {"ID"}, names no key: Undo and the change and delete merges refuse it.
const QStringList Keys{QString(), QStringLiteral("ID")};

}

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init and cleanup run around each row, so no row sees the grid or records
// of another.
class TestGridChanges : public QObject
{
    Q_OBJECT

private:
    // The tracker and the model tester are given raw pointers into this grid, so the grid has to
    // outlive both; cleanup resets them in that order.
    std::unique_ptr<EditGrid> m_grid;
    std::unique_ptr<clsGridChange> m_changes;
    std::unique_ptr<ModalRecorder> m_modal;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // Read by the recorder's callback at the moment a message box appears, so an "answer" line in
    // the middle of a script applies to the boxes that come after it.
    int m_boxAnswer = MsgBoxResult::OK;
    // Copied into the cancel flag at each beforeUpdate, so changing it takes effect with the next
    // attempt to commit a row.
    bool m_veto = false;

    // What the script drives: the fixture's grid and tracker unless a test sets its own.
    EditGrid *m_target = nullptr;
    // Neither pointer owns its object. As init sets both before each test, a test may aim them at
    // its own local grid and tracker and need not set them back.
    clsGridChange *m_tracker = nullptr;

    EditGrid &grid() { return *m_grid; }

    // A script line: "click R C", "type TEXT", "key Down|Up|Escape", "select R[,R...]",
    // "delete" (the selected rows, else the current one), "veto on|off", "answer ok|cancel",
    // "active on|off", "commit".
    void run(const QStringList &script)
    {
        for (const QString &line : script) {
            // The verb ends at the first space and the rest of the line is kept whole, so a text
            // to type may itself contain spaces.
            const QString verb = line.section(u' ', 0, 0);
            const QString rest = line.section(u' ', 1);
            EditGrid &grid = *m_target;
            if (verb == QStringLiteral("click")) {
                // The column is given by name and looked up, so scripts do not depend on the
                // hidden ID column taking up index 0.
                clickCell(grid, rest.section(u' ', 0, 0).toInt(), grid.columnIndex(rest.section(u' ', 1, 1)));
            } else if (verb == QStringLiteral("type")) {
                // The target is looked up for each character: the first may go to the grid and
                // open an editor, which then has to receive the following ones.
                for (const QChar c : rest)
                    QTest::keyClick(keyTarget(grid), c.toLatin1());
            } else if (verb == QStringLiteral("key")) {
                const Qt::Key key = rest == QStringLiteral("Down") ? Qt::Key_Down
                                    : rest == QStringLiteral("Up") ? Qt::Key_Up
                                                                   : Qt::Key_Escape;
                QTest::keyClick(keyTarget(grid), key);
            } else if (verb == QStringLiteral("select")) {
                const QStringList rows = rest.split(u',');
                // The first header click carries no modifier and so replaces the old selection;
                // the later ones hold Ctrl and add to it. "select 0,2" therefore selects rows 0
                // and 2 without row 1.
                for (int i = 0; i < rows.size(); ++i)
                    clickRowHeader(grid, rows.at(i).toInt(), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
            } else if (verb == QStringLiteral("delete")) {
                // The shortcut is sent to the open editor if there is one, which is how the
                // scripts delete a row in the middle of an edit.
                QTest::keyClick(keyTarget(grid), Qt::Key_Delete, Qt::ControlModifier);
            } else if (verb == QStringLiteral("veto")) {
                m_veto = rest == QStringLiteral("on");
            } else if (verb == QStringLiteral("answer")) {
                m_boxAnswer = rest == QStringLiteral("ok") ? MsgBoxResult::OK : MsgBoxResult::Cancel;
            } else if (verb == QStringLiteral("active")) {
                m_tracker->Active(rest == QStringLiteral("on"));
            } else if (verb == QStringLiteral("commit")) {
                // The result is dropped here; a test that cares whether the row was accepted calls
                // CommitRowChanges itself.
                m_tracker->CommitRowChanges();
            } else {
                // QFAIL marks the test as failed and returns from run only, so the calling test
                // goes on with its comparisons after a mistyped line.
                QFAIL(qPrintable(QStringLiteral("unknown script line: ") + line));
            }
        }
    }

private slots:
    void init()
    {
        ErrPtnr::resetForTesting();
        m_boxAnswer = MsgBoxResult::OK;
        m_veto = false;
        // Made before the grid so that a box raised at any point of the test gets an answer
        // instead of waiting for a user. Message boxes get the answer the script has set; other
        // requests get the recorder's default.
        m_modal = std::make_unique<ModalRecorder>([this](const ModalRequest &request) {
            return request.kind == ModalRequest::Kind::MessageBox ? m_boxAnswer : ModalRecorder::defaultAnswer(request);
        });
        m_grid = std::make_unique<EditGrid>();
        // Watches the model through the whole test and reports inconsistent signals or indexes as
        // test failures, so row inserts and deletes are checked even where a test looks only at
        // the recordsets.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_grid->model(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_grid->setColumns({QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("Text")});
        // The hidden column is what the tracker takes as the key column;
        // withoutAKeyColumnRowsAreFoundByTheirFormerValues shows it again to get a grid without a
        // key.
        m_grid->setColumnVisible(0, false);
        m_grid->setAllowAddNew(true);
        // These rows are added before the tracker is bound, so they count as stored rows: editing
        // one is a change, not an insert.
        m_grid->addRow({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("alpha")});
        m_grid->addRow({QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("beta")});
        m_grid->addRow({QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("gamma")});
        // The window's own check runs first, as the editors connect before they bind.
        connect(m_grid.get(), &EditGrid::beforeUpdate, this, [this](GridCancel *args) { args->cancel = m_veto; });
        m_grid->resize(500, 300);
        m_grid->show();
        // The scripts rely on keyboard focus and on cell editors opening, which need an active
        // window, so no event is sent before this holds.
        QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
        m_changes = std::make_unique<clsGridChange>();
        // Binding comes after the columns and rows are in place, since the tracker takes its
        // fields and the keys already in use from the grid at this point.
        m_changes->Grid(m_grid.get());
        m_changes->Active(true);
        m_target = m_grid.get();
        m_tracker = m_changes.get();
    }

    // Takes things down in order of dependence: the tracker and the model tester go before the
    // grid they point into, and the recorder goes last, so that a box raised during teardown would
    // still be answered.
    void cleanup()
    {
        m_changes.reset();
        m_tester.reset();
        m_grid.reset();
        m_modal.reset();
    }

    // An edit is recorded when its row is accepted, not while typing, so the scripts leave the row
    // with Down or Up, or end in "commit" or "delete". The four lists are the expected sets in
    // record order; "unchanged" holds the former values of rows that were changed.
    void tracking_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("inserted");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("unchanged");
        const QStringList none;
        QTest::newRow("typing in row 0 right after binding is a change")
            << QStringList{QStringLiteral("click 0 Text"), QStringLiteral("type X"), QStringLiteral("key Down")} << none
            << QStringList{QStringLiteral("1|10|X")} << none << QStringList{QStringLiteral("1|10|alpha")};
        // After the delete, the row with ID 3 moves from index 2 to index 1, so the same click now
        // reaches another row. The change has to be recorded under key 3, which shows that records
        // follow the key and not the row index.
        QTest::newRow("delete row 1 then edit the row that slid up")
            << QStringList{QStringLiteral("click 1 Text"), QStringLiteral("delete"), QStringLiteral("click 1 Text"),
                           QStringLiteral("type X"), QStringLiteral("commit")}
            << none << QStringList{QStringLiteral("3|30|X")} << QStringList{QStringLiteral("2|20|beta")}
            << QStringList{QStringLiteral("3|30|gamma")};
        // Typing replaces the cell's content, so "type 11" gives 11 and not 1011. The second edit
        // starts from 1|10|X, yet the former values must stay 1|10|alpha, the state before the
        // first edit.
        QTest::newRow("a row changed twice has one record and its first former values")
            << QStringList{QStringLiteral("click 0 Text"), QStringLiteral("type X"), QStringLiteral("key Down"),
                           QStringLiteral("click 0 No"), QStringLiteral("type 11"), QStringLiteral("key Down")}
            << none << QStringList{QStringLiteral("1|11|X")} << none << QStringList{QStringLiteral("1|10|alpha")};
        // Leaving the add-row with Up accepts it and gives it the key "1New". The later edit
        // updates that insert record in place; it makes neither a change record nor former values,
        // as the row was not there when the grid was bound.
        QTest::newRow("an added row gets an own key and keeps it when edited again")
            << QStringList{QStringLiteral("click 3 Text"), QStringLiteral("type n"), QStringLiteral("key Up"),
                           QStringLiteral("click 3 No"), QStringLiteral("type 40"), QStringLiteral("key Up")}
            << QStringList{QStringLiteral("1New|40|n")} << none << none << none;
        // The insert record made by the first Up is taken out again by the delete. No delete
        // record replaces it, because there is no stored row to remove.
        QTest::newRow("an inserted row deleted mid-edit is in no set")
            << QStringList{QStringLiteral("click 3 Text"), QStringLiteral("type n"), QStringLiteral("key Up"),
                           QStringLiteral("click 3 Text"), QStringLiteral("type m"), QStringLiteral("delete")}
            << none << none << none << none;
        QTest::newRow("the add-row deleted mid-edit records nothing")
            << QStringList{QStringLiteral("click 3 Text"), QStringLiteral("type n"), QStringLiteral("delete")} << none << none
            << none << none;
        // The change record gives way to a delete record, which holds the values last accepted
        // (X), while the former values keep beta from before the edit.
        QTest::newRow("a changed row then deleted leaves its former values")
            << QStringList{QStringLiteral("click 1 Text"), QStringLiteral("type X"), QStringLiteral("key Down"),
                           QStringLiteral("click 1 Text"), QStringLiteral("delete")}
            << none << none << QStringList{QStringLiteral("2|20|X")} << QStringList{QStringLiteral("2|20|beta")};
        QTest::newRow("a multi-row delete records every row")
            << QStringList{QStringLiteral("select 0,2"), QStringLiteral("delete")} << none << none
            << QStringList{QStringLiteral("1|10|alpha"), QStringLiteral("3|30|gamma")} << none;
        QTest::newRow("a refused delete records nothing")
            << QStringList{QStringLiteral("answer cancel"), QStringLiteral("click 1 Text"), QStringLiteral("delete")} << none
            << none << none << none;
        // The refused delete must leave the editor's text alone: X is still pending afterwards,
        // and the commit turns it into an ordinary change.
        QTest::newRow("typing kept through a refused delete is a change")
            << QStringList{QStringLiteral("click 1 Text"), QStringLiteral("type X"), QStringLiteral("answer cancel"),
                           QStringLiteral("delete"), QStringLiteral("commit")}
            << none << QStringList{QStringLiteral("2|20|X")} << none << QStringList{QStringLiteral("2|20|beta")};
        // The number cell was never filled, so the insert record holds Null there, shown as "~".
        QTest::newRow("typing in the add-row kept through a refused delete is an insert")
            << QStringList{QStringLiteral("click 3 Text"), QStringLiteral("type n"), QStringLiteral("answer cancel"),
                           QStringLiteral("delete"), QStringLiteral("commit")}
            << QStringList{QStringLiteral("1New|~|n")} << none << none << none;
        QTest::newRow("a BeforeUpdate veto records nothing")
            << QStringList{QStringLiteral("veto on"), QStringLiteral("click 0 Text"), QStringLiteral("type X"),
                           QStringLiteral("key Down"), QStringLiteral("commit")}
            << none << none << none << none;
        // Goes through a change, an insert and a delete in one script, so that each of the three
        // ways to make a record is tried while tracking is off.
        QTest::newRow("an inactive tracker records nothing")
            << QStringList{QStringLiteral("active off"), QStringLiteral("click 0 Text"), QStringLiteral("type X"),
                           QStringLiteral("key Down"), QStringLiteral("click 3 Text"), QStringLiteral("type n"),
                           QStringLiteral("key Up"), QStringLiteral("click 1 Text"), QStringLiteral("delete")}
            << none << none << none << none;
        // The second edit has to find the record that already holds "don't". If the apostrophe
        // upset the search, there would be an error or a second record instead of one change with
        // the first former values.
        QTest::newRow("a quote in a cell is found again")
            << QStringList{QStringLiteral("click 0 Text"), QStringLiteral("type don't"), QStringLiteral("key Down"),
                           QStringLiteral("click 0 Text"), QStringLiteral("type it's"), QStringLiteral("key Down")}
            << none << QStringList{QStringLiteral("1|10|it's")} << none << QStringList{QStringLiteral("1|10|alpha")};
    }

    void tracking()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, inserted);
        QFETCH(QStringList, changed);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, unchanged);
        run(script);
        QCOMPARE(records(m_changes->GetInsert()), inserted);
        QCOMPARE(records(m_changes->GetChanged()), changed);
        QCOMPARE(records(m_changes->GetDeleted()), deleted);
        QCOMPARE(records(m_changes->GetUnchanged()), unchanged);
        // The former values are left out on purpose: they describe what was, and do not by
        // themselves make the grid changed.
        QCOMPARE(m_changes->HasChanged(), !(inserted.isEmpty() && changed.isEmpty() && deleted.isEmpty()));
        QVERIFY(m_modal->of(ModalRequest::Kind::Dialog).isEmpty()); // no error on the way
    }

    // Two rows are selected but one box is expected, with the same singular text that a single row
    // gets. The question belongs to the whole delete and not to each row.
    void deletesAreConfirmedOnceWithTheirQuestion()
    {
        run({QStringLiteral("select 0,1"), QStringLiteral("delete")});
        const auto boxes = m_modal->of(ModalRequest::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("Delete selected Row ?"));
        QCOMPARE(boxes.first().title, QStringLiteral("Confirm delete"));
        QCOMPARE(boxes.first().style, 33);
    }

    void aRefusedRowIsReportedByCommit()
    {
        run({QStringLiteral("veto on"), QStringLiteral("click 0 Text"), QStringLiteral("type X")});
        // The veto keeps X pending in the row, and both the tracker's method and the free function
        // of the same name must report this as false. Once the veto is lifted, the same pending
        // text is accepted without being typed again.
        QVERIFY(!m_changes->CommitRowChanges());
        QVERIFY(!CommitRowChanges(&grid()));
        m_veto = false;
        QVERIFY(m_changes->CommitRowChanges());
        QCOMPARE(records(m_changes->GetChanged()), QStringList{QStringLiteral("1|10|X")});
    }

    // Each accepted row moves the add-row down by one, hence rows 3, 4 and 5 with the keys 1New to
    // 3New. Reset empties the sets but not the counter: the three rows are still in the grid, so
    // starting again at 1New would give two rows the same key. The next one is 4New.
    void ownKeysCountOnAfterReset()
    {
        for (int i = 0; i < 3; ++i)
            run({QStringLiteral("click %1 Text").arg(3 + i), QStringLiteral("type n"), QStringLiteral("key Up")});
        QCOMPARE(grid().cellText(5, 0), QStringLiteral("3New"));
        m_changes->Reset();
        QVERIFY(!m_changes->HasChanged());
        run({QStringLiteral("click 6 Text"), QStringLiteral("type n"), QStringLiteral("key Up")});
        QCOMPARE(records(m_changes->GetInsert()), QStringList{QStringLiteral("4New|~|n")});
    }

    // Keys that look like own keys but came with the rows are stored rows: a change updates
    // them, a delete deletes them, and no own key given out later equals one of them.
    void loadedKeysShapedLikeOwnKeysAreStoredRows()
    {
        grid().setCellText(0, 0, QStringLiteral("1New"));
        grid().setCellText(2, 0, QStringLiteral("3New"));
        // Binding again after the keys were planted makes the tracker see "1New" and "3New" as
        // keys that came with the rows.
        m_changes->Grid(&grid());
        // Deleting row 2 leaves rows 0 and 1, so the add-row is at 2 and, after the first insert,
        // at 3. The counter gives 2New first, as 1New is taken, then passes over 3New and gives
        // 4New. The key 3New stays barred although its row has just been deleted.
        run({QStringLiteral("click 0 Text"), QStringLiteral("type X"), QStringLiteral("key Down"),
             QStringLiteral("select 2"), QStringLiteral("delete"),
             QStringLiteral("click 2 Text"), QStringLiteral("type n"), QStringLiteral("key Up"),
             QStringLiteral("click 3 Text"), QStringLiteral("type m"), QStringLiteral("key Up")});
        QCOMPARE(records(m_changes->GetChanged()), QStringList{QStringLiteral("1New|10|X")});
        QCOMPARE(records(m_changes->GetUnchanged()), QStringList{QStringLiteral("1New|10|alpha")});
        QCOMPARE(records(m_changes->GetDeleted()), QStringList{QStringLiteral("3New|30|gamma")});
        QCOMPARE(records(m_changes->GetInsert()), (QStringList{QStringLiteral("2New|~|n"), QStringLiteral("4New|~|m")}));
        QVERIFY(m_changes->IsOwnKey(QStringLiteral("2New")));
        QVERIFY(!m_changes->IsOwnKey(QStringLiteral("1New")));
        QVERIFY(!m_changes->IsOwnKey(QStringLiteral("3New")));
        // Deleting a new row takes it out of the sets; deleting the stored "1New" records it.
        run({QStringLiteral("select 2"), QStringLiteral("delete"), QStringLiteral("select 0"), QStringLiteral("delete")});
        QCOMPARE(records(m_changes->GetInsert()), QStringList{QStringLiteral("4New|~|m")});
        QCOMPARE(records(m_changes->GetChanged()), QStringList());
        QCOMPARE(records(m_changes->GetDeleted()), (QStringList{QStringLiteral("3New|30|gamma"), QStringLiteral("1New|10|X")}));
    }

    // A second call of Grid drops the records but leaves the sets open with their three fields,
    // and tracking stays on without another call of Active. The former Y or X of the first binding
    // plays no part: the next edit is recorded as a first change.
    void reboundTrackerStartsAfresh()
    {
        run({QStringLiteral("click 0 Text"), QStringLiteral("type X"), QStringLiteral("key Down")});
        m_changes->Grid(&grid());
        QCOMPARE(m_changes->GetChanged().fieldCount(), 3);
        QVERIFY(!m_changes->HasChanged());
        run({QStringLiteral("click 0 Text"), QStringLiteral("type Y"), QStringLiteral("key Down")});
        QCOMPARE(records(m_changes->GetChanged()), QStringList{QStringLiteral("1|10|Y")});
        QCOMPARE(records(m_changes->GetInsert()), QStringList());
    }

    // With no key to look for, an edited row goes into the insert set, and even a row that was
    // there at binding is not recorded as a change. The second edit finds the record by the row's
    // values before that edit, 1|10|X, and turns it into 1|10|Y instead of adding another. The
    // counter stays at 1, as no own key is given out.
    void withoutAKeyColumnRowsAreFoundByTheirFormerValues()
    {
        grid().setColumnVisible(0, true); // no key column left
        run({QStringLiteral("click 0 Text"), QStringLiteral("type X"), QStringLiteral("key Down"),
             QStringLiteral("click 0 Text"), QStringLiteral("type Y"), QStringLiteral("key Down")});
        QCOMPARE(records(m_changes->GetInsert()), QStringList{QStringLiteral("1|10|Y")});
        QCOMPARE(records(m_changes->GetChanged()), QStringList());
        QCOMPARE(m_changes->nextOwnKey(), 1);
    }

    void onlyFormerValuesDoNotCountAsAChange()
    {
        run({QStringLiteral("click 1 Text"), QStringLiteral("type X"), QStringLiteral("key Down"),
             QStringLiteral("click 1 Text"), QStringLiteral("delete")});
        QVERIFY(m_changes->HasChanged());
        // Both calls must reach the same live set with the same current record, otherwise the
        // record would not be gone when HasChanged is asked. What remains is the one record of
        // former values.
        m_changes->GetDeleted().moveFirst();
        m_changes->GetDeleted().deleteRecord();
        QCOMPARE(m_changes->GetUnchanged().recordCount(), 1);
        QVERIFY(!m_changes->HasChanged());
    }

    // Plays a complete save: fill a grid from a table, edit it by script, write the three sets
    // back in one transaction and read the table again from outside the connection.
    void saveLoopOverAScratchTable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scratch.db"));
        TestDatabase::sqlite3(path, QStringLiteral("CREATE TABLE Mess (ID INTEGER PRIMARY KEY AUTOINCREMENT, No INTEGER "
                                                   "NOT NULL UNIQUE, Text TEXT); INSERT INTO Mess (No, Text) VALUES "
                                                   "(10, 'alpha'), (20, 'beta'), (30, 'gamma');"));
        DbConnection cn;
        cn.open(path);
        EditGrid loaded;
        loaded.setColumns({QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("Text")});
        loaded.setColumnVisible(0, false);
        loaded.setAllowAddNew(true);
        QVERIFY(FillGrid(cn.openRecordset(QStringLiteral("SELECT ID, No, Text FROM Mess ORDER BY No")), &loaded));
        loaded.resize(500, 300);
        loaded.show();
        QVERIFY(QTest::qWaitForWindowActive(&loaded));
        clsGridChange changes;
        changes.Grid(&loaded);
        changes.Active(true);
        m_target = &loaded;
        m_tracker = &changes;
        // Row indexes shift on the way: after the delete two rows are left, so the add-row is at
        // 2, and at 3 once the row with number 40 is accepted. The row with 50 is inserted and
        // deleted again, so it must not reach the table.
        run({QStringLiteral("click 0 Text"), QStringLiteral("type A"), QStringLiteral("key Down"), // edit row 0
             QStringLiteral("click 1 Text"), QStringLiteral("delete"),                              // delete row 1
             QStringLiteral("click 1 Text"), QStringLiteral("type G"), QStringLiteral("key Up"),    // the row that slid up
             QStringLiteral("click 2 No"), QStringLiteral("type 40"), QStringLiteral("key Up"),     // add one
             QStringLiteral("click 3 No"), QStringLiteral("type 50"), QStringLiteral("key Up"),     // add one more ...
             QStringLiteral("click 3 No"), QStringLiteral("delete")});                              // ... and delete it
        // Accepts whatever edit is still open before the sets are read; a pending text would
        // otherwise be missing from the save.
        QVERIFY(changes.CommitRowChanges());

        // Deletes run before updates and inserts. No is UNIQUE, so a number freed by a deleted row
        // has to be gone from the table before another row can take it.
        cn.beginTrans();
        for (Recordset rs = changes.GetDeleted(); rs.recordCount() > 0 && !rs.isEOF(); rs.moveNext())
            cn.execute(QStringLiteral("DELETE FROM Mess WHERE ID = ?"), {rs.value(QStringLiteral("ID"))});
        Recordset changed = changes.GetChanged();
        for (changed.moveFirst(); !changed.isEOF(); changed.moveNext())
            cn.execute(QStringLiteral("UPDATE Mess SET No = ?, Text = ? WHERE ID = ?"),
                       {changed.value(QStringLiteral("No")), changed.value(QStringLiteral("Text")), changed.value(QStringLiteral("ID"))});
        // The ID is left out of the INSERT because the record holds the tracker's own key, such as
        // "1New", while the table assigns its own integer.
        Recordset inserted = changes.GetInsert();
        for (inserted.moveFirst(); !inserted.isEOF(); inserted.moveNext())
            cn.execute(QStringLiteral("INSERT INTO Mess (No, Text) VALUES (?, ?)"),
                       {inserted.value(QStringLiteral("No")), inserted.value(QStringLiteral("Text"))});
        cn.commitTrans();
        cn.close();
        // ID 2 is gone, IDs 1 and 3 have their new texts, and the added row got 4, the next number
        // after the three used ones. Its text was never typed and is read back as "-" through
        // IFNULL.
        QCOMPARE(TestDatabase::sqlite3(path, QStringLiteral("SELECT ID, No, IFNULL(Text, '-') FROM Mess ORDER BY ID;")).trimmed(),
                 QStringLiteral("1|10|A\n3|30|G\n4|40|-"));
    }

    void showChangesListsTheSets()
    {
        run({QStringLiteral("click 0 Text"), QStringLiteral("type X"), QStringLiteral("key Down")});
        // Forgets the requests recorded so far, so the count below covers ShowChanges alone.
        m_modal->clear();
        m_changes->ShowChanges();
        const auto boxes = m_modal->of(ModalRequest::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().style, 64);
        // Sets without records get no heading: with one change, only the changed and the former
        // values appear. Each field is written as "name - [value] " with the space kept before the
        // line end.
        QCOMPARE(boxes.first().text, QStringLiteral("- GEÄNDERT -\r\nID - [1] No - [10] Text - [X] \r\n"
                                                    "- URSPRUNGSDATEN -\r\nID - [1] No - [10] Text - [alpha] \r\n"));
        clsGridChange unbound;
        unbound.Grid(&grid());
        m_modal->clear();
        unbound.ShowChanges();
        // value(0) gives a default request if the list is empty, so the comparison does not need a
        // box to have been raised.
        QCOMPARE(m_modal->of(ModalRequest::Kind::MessageBox).value(0).text, QString());
    }

    void undoRestoresTheGrid()
    {
        run({QStringLiteral("click 3 Text"), QStringLiteral("type n"), QStringLiteral("key Up"),  // insert
             QStringLiteral("click 0 Text"), QStringLiteral("type X"), QStringLiteral("key Down"), // change
             QStringLiteral("click 1 Text"), QStringLiteral("delete")});                           // delete
        // The grid before undoing: row 0 changed, the row with ID 2 gone, and the inserted row
        // last. Both refused calls below must leave these three rows as they are.
        QCOMPARE(gridRows(grid()), (QStringList{QStringLiteral("1|10|X"), QStringLiteral("3|30|gamma"), QStringLiteral("1New||n")}));
        QVERIFY(!m_changes->Undo({QString()}));
        QVERIFY(!m_changes->Undo({QStringLiteral("ID")})); // a name in the first element only
        QCOMPARE(grid().rows(), 3);
        QVERIFY(m_changes->Undo(Keys));
        // Undo removes the inserted row, puts alpha back and adds the deleted row again, but at
        // the end of the grid and not at its old index, so the original order is not restored.
        QCOMPARE(gridRows(grid()), (QStringList{QStringLiteral("1|10|alpha"), QStringLiteral("3|30|gamma"), QStringLiteral("2|20|beta")}));
        QVERIFY(!m_changes->HasChanged());
        QCOMPARE(m_changes->GetUnchanged().recordCount(), 0);
        // In bound mode Undo is refused even with proper keys, and neither the grid nor the
        // records may be touched: Y stays and still counts as a change.
        grid().setDataMode(EditGrid::DataModeBound);
        run({QStringLiteral("click 0 Text"), QStringLiteral("type Y"), QStringLiteral("key Down")});
        QVERIFY(!m_changes->Undo(Keys));
        QCOMPARE(grid().cellText(0, 2), QStringLiteral("Y"));
        QVERIFY(m_changes->HasChanged());
    }

    void merging_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("change");  // ID|No|Text of the one change record; ~ is Null
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("target");
        const QStringList before{QStringLiteral("1|10|alpha"), QStringLiteral("2|20|beta")};
        // The fields named as keys are left Null in the new record, so the target does not take
        // over an own key such as "1New".
        QTest::newRow("insert leaves the keys behind")
            << int(GCM_Insert) << Keys << QStringList{QStringLiteral("1New"), QStringLiteral("30"), QStringLiteral("c")} << true
            << QStringList{before.at(0), before.at(1), QStringLiteral("~|30|c")};
        // The list names no key, so there is nothing to leave out and 7 is copied like any other
        // value. An insert needs no lookup, which is why it is accepted here while change and
        // delete are refused below.
        QTest::newRow("insert with one key element clears nothing")
            << int(GCM_Insert) << QStringList{QStringLiteral("ID")}
            << QStringList{QStringLiteral("7"), QStringLiteral("30"), QStringLiteral("c")} << true
            << QStringList{before.at(0), before.at(1), QStringLiteral("7|30|c")};
        QTest::newRow("change by key") << int(GCM_Change) << Keys
                                       << QStringList{QStringLiteral("2"), QStringLiteral("21"), QStringLiteral("B")} << true
                                       << QStringList{before.at(0), QStringLiteral("2|21|B")};
        QTest::newRow("delete by key") << int(GCM_Delete) << Keys
                                       << QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("alpha")} << true
                                       << QStringList{before.at(1)};
        QTest::newRow("delete with one key element refused")
            << int(GCM_Delete) << QStringList{QStringLiteral("ID")} << QStringList{QStringLiteral("1"), QString(), QString()}
            << false << before;
        QTest::newRow("change with one key element refused")
            << int(GCM_Change) << QStringList{QStringLiteral("ID")} << QStringList{QStringLiteral("1"), QString(), QStringLiteral("Z")}
            << false << before;
        // Neither 0 nor 4 is taken as a mode: the merge returns false and leaves the target as it
        // was.
        QTest::newRow("mode 0 refused") << 0 << Keys << QStringList{QStringLiteral("1"), QString(), QString()} << false << before;
        QTest::newRow("mode 4 refused") << 4 << Keys << QStringList{QStringLiteral("1"), QString(), QString()} << false << before;
        // An empty key matches no record, even though number and text fit the first row. Finding
        // nothing is not a failure, so the result is still true.
        QTest::newRow("empty key found nowhere")
            << int(GCM_Delete) << Keys << QStringList{QString(), QStringLiteral("10"), QStringLiteral("alpha")} << true << before;
        // ID 1 fits the first row but the number is Null, and one key that does not fit is enough
        // for the row to be kept.
        QTest::newRow("found only by every named key")
            << int(GCM_Delete) << QStringList{QString(), QStringLiteral("ID"), QStringLiteral("No")}
            << QStringList{QStringLiteral("1"), QString(), QStringLiteral("alpha")} << true << before;
        // ID and number both fit, so the row goes. The text is Null in the change record but is
        // not a named key, so it is not compared.
        QTest::newRow("both keys match") << int(GCM_Delete) << QStringList{QString(), QStringLiteral("ID"), QStringLiteral("No")}
                                         << QStringList{QStringLiteral("1"), QStringLiteral("10"), QString()} << true
                                         << QStringList{before.at(1)};
    }

    void merging()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, change);
        QFETCH(bool, result);
        QFETCH(QStringList, target);
        Recordset changes = memorySet({{QStringLiteral("ID"), QMetaType::QString},
                                       {QStringLiteral("No"), QMetaType::QString},
                                       {QStringLiteral("Text"), QMetaType::QString}});
        changes.addNew();
        // An empty element of the data row is stored as Null, which is how the rows above express
        // a missing key or value.
        for (int i = 0; i < 3; ++i)
            changes.setValue(i, change.at(i).isEmpty() ? QVariant() : QVariant(change.at(i)));
        changes.update();
        const QStringList changesBefore = records(changes);
        // The number is an integer field here but a text field in the change set, so a merge has
        // to convert and not just copy.
        Recordset data = memorySet({{QStringLiteral("ID"), QMetaType::QString},
                                    {QStringLiteral("No"), QMetaType::Int},
                                    {QStringLiteral("Text"), QMetaType::QString}});
        for (const auto &row : {QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("alpha")},
                                QStringList{QStringLiteral("2"), QStringLiteral("20"), QStringLiteral("beta")}}) {
            data.addNew();
            data.setValue(0, row.at(0));
            data.setValue(1, row.at(1).toInt());
            data.setValue(2, row.at(2));
            data.update();
        }
        QCOMPARE(m_changes->MergeRecordsets(&changes, &data, keys, mode), result);
        QCOMPARE(records(data), target);
        QCOMPARE(records(changes), changesBefore); // the change set is never modified
        QVERIFY(m_modal->of(ModalRequest::Kind::Dialog).isEmpty());
    }

    void mergingRefusesMissingSetsAndEmptyKeys()
    {
        Recordset data = memorySet({{QStringLiteral("ID"), QMetaType::QString}});
        Recordset closed;
        QVERIFY(!m_changes->MergeRecordsets(nullptr, &data, Keys, GCM_Insert));
        QVERIFY(!m_changes->MergeRecordsets(&data, &closed, Keys, GCM_Insert));
        // Takes over from the fixture's recorder for the rest of the test. An empty key list ends
        // in the error handling with one dialog, whereas the missing and the closed set above are
        // plain refusals.
        ModalRecorder trap(ModalRecorder::errorDialogAnswer(2));
        QVERIFY(!m_changes->MergeRecordsets(&data, &data, {}, GCM_Insert));
        QCOMPARE(trap.of(ModalRequest::Kind::Dialog).size(), 1);
    }

    void syncOfEmptySetsChangesNothing()
    {
        Recordset data = memorySet({{QStringLiteral("ID"), QMetaType::QString},
                                    {QStringLiteral("No"), QMetaType::QString},
                                    {QStringLiteral("Text"), QMetaType::QString}});
        QVERIFY(m_changes->Sync(&data, Keys));
        QCOMPARE(data.recordCount(), 0);
        run({QStringLiteral("click 3 Text"), QStringLiteral("type n"), QStringLiteral("key Up")});
        // The inserted row arrives in the target without its key, while the tracker's own set
        // keeps "1New". Sync therefore leaves the records in place and does not count as a reset.
        QVERIFY(m_changes->Sync(&data, Keys));
        QCOMPARE(records(data), QStringList{QStringLiteral("~|~|n")});
        QCOMPARE(records(m_changes->GetInsert()), QStringList{QStringLiteral("1New|~|n")});
    }

    // Halves go to the even neighbour, so 12.5 gives 12 but 13.5 gives 14, and -2.5 gives -2. A
    // comma is read as a decimal point: "7,5" is 7.5 and gives 8. Text that is no number, "nan"
    // included, raises error 13; 3000000000 is beyond the 32-bit maximum of 2147483647 and raises
    // 6. Empty text is 0 without an error.
    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("error");
        QTest::newRow("empty") << QString() << 0 << 0;
        QTest::newRow("12") << QStringLiteral("12") << 12 << 0;
        QTest::newRow("12.5 to even") << QStringLiteral("12.5") << 12 << 0;
        QTest::newRow("13.5 to even") << QStringLiteral("13.5") << 14 << 0;
        QTest::newRow("-2.5") << QStringLiteral("-2.5") << -2 << 0;
        QTest::newRow("decimal comma") << QStringLiteral("7,5") << 8 << 0;
        QTest::newRow("text") << QStringLiteral("abc") << 0 << 13;
        QTest::newRow("overflow") << QStringLiteral("3000000000") << 0 << 6;
        QTest::newRow("nan") << QStringLiteral("nan") << 0 << 13;
    }

    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(int, error);
        // Stays 0 if the conversion raises an error before assigning, which is why the error rows
        // expect the value 0.
        qint32 got = 0;
        QCOMPARE(errorNumberOf([&] { got = wholeNumberFromText(text); }), long(error));
        QCOMPARE(got, value);
    }

    void copyIntoTypedFields()
    {
        Recordset changes = memorySet({{QStringLiteral("ID"), QMetaType::QString},
                                       {QStringLiteral("Anzahl"), QMetaType::QString},
                                       {QStringLiteral("Datum"), QMetaType::QString},
                                       {QStringLiteral("Text"), QMetaType::QString}});
        changes.addNew();
        changes.setValue(0, QStringLiteral("1"));
        changes.setValue(1, QStringLiteral("13.5"));
        changes.setValue(2, QStringLiteral("no date"));
        changes.update();
        Recordset data = memorySet({{QStringLiteral("ID"), QMetaType::QString},
                                    {QStringLiteral("Anzahl"), QMetaType::Int},
                                    {QStringLiteral("Datum"), QMetaType::QDate},
                                    {QStringLiteral("Text"), QMetaType::QString}});
        data.addNew();
        data.setValue(0, QStringLiteral("1"));
        data.setValue(2, QDate(2026, 1, 2));
        data.setValue(3, QStringLiteral("keep"));
        data.update();
        // The text "13.5" becomes 14 in the integer field by rounding to even. "no date" cannot be
        // converted, and the text field was never set in the change record; in both cases the
        // target keeps the value it had.
        QVERIFY(m_changes->MergeRecordsets(&changes, &data, Keys, GCM_Change));
        data.moveFirst();
        QCOMPARE(data.value(1).toInt(), 14);
        QCOMPARE(data.value(2).toDate(), QDate(2026, 1, 2));
        QCOMPARE(data.value(3).toString(), QStringLiteral("keep"));
        changes.moveFirst();
        changes.setValue(1, QStringLiteral("zwölf"));
        changes.setValue(2, QStringLiteral("2026-03-04"));
        ModalRecorder trap(ModalRecorder::errorDialogAnswer(2));
        m_changes->MergeRecordsets(&changes, &data, Keys, GCM_Change);
        QCOMPARE(trap.of(ModalRequest::Kind::Dialog).size(), 1); // 13 goes to the trap
    }

    // The first row has a tab and a semicolon inside one text, to show that a value is not split
    // at a separator, and a field without a grid column, which is ignored. A query without records
    // gives false and leaves the grid without rows.
    void fillGrid_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("separators stay in their cells")
            << QStringLiteral("SELECT 1 AS ID, 10 AS No, 'a' || char(9) || 'b;c' AS Text, 'x' AS Extra") << true
            << QStringList{QStringLiteral("1|10|a\tb;c")};
        QTest::newRow("null gives an empty cell") << QStringLiteral("SELECT 1 AS ID, NULL AS No, 'z' AS Text") << true
                                                  << QStringList{QStringLiteral("1||z")};
        QTest::newRow("empty") << QStringLiteral("SELECT 1 AS ID, 2 AS No, 3 AS Text WHERE 0") << false << QStringList{};
    }

    void fillGrid()
    {
        QFETCH(QString, sql);
        QFETCH(bool, result);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.db"));
        // Creates the database file; the queries under test select constants and do not use the
        // table.
        TestDatabase::sqlite3(path, QStringLiteral("CREATE TABLE t (x);"));
        DbConnection cn;
        cn.open(path);
        EditGrid target;
        target.setColumns({QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("Text")});
        // A separator that occurs in the test data. After the fill it is expected to be a tab,
        // whatever was set before and whether or not there were records.
        target.setFieldSeparator(QStringLiteral(";"));
        QCOMPARE(FillGrid(cn.openRecordset(sql), &target), result);
        QCOMPARE(gridRows(target), rows);
        QCOMPARE(target.fieldSeparator(), QStringLiteral("\t"));
        // Drawing has to be on again after the fill, also when it returned false; a grid left with
        // redraw off would not show its content.
        QVERIFY(target.redraw());
        QVERIFY(!FillGrid(Recordset(), &target));
    }

    void fillGridWithoutAFieldForAColumnSaysSo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.db"));
        TestDatabase::sqlite3(path, QStringLiteral("CREATE TABLE t (x);"));
        DbConnection cn;
        cn.open(path);
        EditGrid target;
        target.setColumns({QStringLiteral("ID"), QStringLiteral("Missing")});
        // The grid asks for a column the recordset does not have. The fill reports this in one
        // message box and returns false, and drawing must be on again on this path as well.
        QVERIFY(!FillGrid(cn.openRecordset(QStringLiteral("SELECT 1 AS ID")), &target));
        const auto boxes = m_modal->of(ModalRequest::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, QStringLiteral("FillGrid"));
        QVERIFY(target.redraw());
    }

    void aFillCancelledFromTheWaitingDialogDidNotFinish()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.db"));
        TestDatabase::sqlite3(path, QStringLiteral("CREATE TABLE t (ID, No, Text); INSERT INTO t VALUES (1, 1, 'a'), (2, 2, 'b'), (3, 3, 'c');"));
        DbConnection cn;
        cn.open(path);
        EditGrid target;
        target.setColumns({QStringLiteral("ID"), QStringLiteral("No"), QStringLiteral("Text")});
        QWidget main;
        main.show();
        clsAnimation waiting;
        waiting.Min(0);
        waiting.Max(3);
        waiting.Activate(&main);
        QVERIFY(frmAnimation::instance());
        // The dialog is cancelled before the fill begins. The fill notices this after its first
        // row, so one of three rows is in the grid and the result is false: rows already added are
        // not taken out again.
        frmAnimation::instance()->cmdCancel()->click();
        QVERIFY(!FillGrid(cn.openRecordset(QStringLiteral("SELECT * FROM t ORDER BY ID")), &target, &waiting));
        QCOMPARE(target.rows(), 1);
    }

    void gridActiveAndFixed()
    {
        // Switching a grid off takes away adding, deleting and updating together, changes the text
        // colour and makes the cells non-editable in the model. Switching it on sets the three
        // permissions to true and does not bring back earlier settings.
        SetGridActive(&grid(), false);
        QVERIFY(!grid().allowAddNew() && !grid().allowDelete() && !grid().allowUpdate());
        QCOMPARE(grid().foreColor(), QApplication::palette().color(QPalette::ButtonText));
        QVERIFY(!(grid().model()->flags(grid().model()->index(0, 2)) & Qt::ItemIsEditable));
        SetGridActive(&grid(), true);
        QVERIFY(grid().allowAddNew() && grid().allowDelete() && grid().allowUpdate());
        QCOMPARE(grid().foreColor(), QApplication::palette().color(QPalette::Highlight));
        // Fixing locks the row heights and stops columns from being moved; the second call with
        // false has to undo both.
        SetGridFixed(&grid(), true);
        QCOMPARE(grid().verticalHeader()->sectionResizeMode(1), QHeaderView::Fixed);
        QVERIFY(!grid().horizontalHeader()->sectionsMovable());
        // A column's width stays the user's to drag either way.
        QCOMPARE(grid().horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        SetGridFixed(&grid(), false);
        QCOMPARE(grid().verticalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        QVERIFY(grid().horizontalHeader()->sectionsMovable());
        ModalRecorder trap(ModalRecorder::errorDialogAnswer(2));
        SetGridActive(nullptr, true);
        SetGridFixed(nullptr, true);
        // Each of the two calls with a null grid ends in one error dialog and returns normally.
        QCOMPARE(trap.of(ModalRequest::Kind::Dialog).size(), 2);
        QVERIFY(!FillGrid(Recordset(), nullptr));
    }

    // Each single quote is doubled, as an SQL text literal needs it, also at the end: "it's'"
    // becomes "it''s''". No enclosing quotes are added, so the caller has to supply them.
    void saveStringValue_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("one") << QStringLiteral("don't") << QStringLiteral("don''t");
        QTest::newRow("two") << QStringLiteral("it's'") << QStringLiteral("it''s''");
        QTest::newRow("empty") << QString() << QString();
    }

    void saveStringValue()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(clsGridChange::SaveStringValue(in), out);
    }
};

// Creates the application object and runs the slots above. The include after it is needed because
// the Q_OBJECT class is defined in a source file, so the code moc generates for it has to be
// compiled here.
QTEST_MAIN(TestGridChanges)
#include "tst_gridchanges.moc"
