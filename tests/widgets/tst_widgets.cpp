/*
 * Checks the list grids and the placement of pop-ups. A line given to DataGrid is split into cells
 * and reaches the model at once while redrawing is on; while it is off, rows() and cellText() may
 * run ahead of the model until setRedraw(true) brings the model level. The tests therefore read
 * both sides and count the model's signals in between. PopupPlacement is tested as plain geometry
 * on fixed rectangles, and the tooltip test drives DataGrid and EditGrid through their common
 * QTableView base.
 */
#include "DataGrid.h"
#include "EditGrid.h"
#include "PopupPlacement.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void linesSplitAtTheFieldSeparator_data()
    {
        // The grid under test has three columns, so each expected list holds three cells, with
        // empty strings where the line runs out.
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("tab") << QStringLiteral("\t") << QStringLiteral("a\tb\tc") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("semicolon, empty fields") << QStringLiteral(";") << QStringLiteral(";;x")
                                                 << QStringList{QString(), QString(), QStringLiteral("x")};
        QTest::newRow("too few fields") << QStringLiteral(";") << QStringLiteral("only")
                                        << QStringList{QStringLiteral("only"), QString(), QString()};
        // Splitting ends once the last column is reached, so "c;d" keeps its separator.
        QTest::newRow("surplus stays in the last") << QStringLiteral(";") << QStringLiteral("a;b;c;d")
                                                   << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c;d")};
        // Blanks are part of the text: the one after "Jörg" stays, and the closing separator
        // leaves an empty third field.
        QTest::newRow("long separator, umlauts") << QStringLiteral("||") << QStringLiteral("Störung||Empfänger, Jörg ||")
                                                 << QStringList{QStringLiteral("Störung"), QStringLiteral("Empfänger, Jörg "), QString()};
    }

    void linesSplitAtTheFieldSeparator()
    {
        QFETCH(QString, separator);
        QFETCH(QString, line);
        QFETCH(QStringList, cells);
        DataGrid grid;
        grid.setColumns({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        grid.setFieldSeparator(separator);
        grid.addItem(line);
        QCOMPARE(grid.rows(), 1);
        for (int c = 0; c < cells.size(); ++c)
            QCOMPARE(grid.cellText(0, c), cells.at(c));
        // The second cell is read through the model as well, since views get their text there and
        // not from cellText().
        QCOMPARE(grid.model()->data(grid.model()->index(0, 1)).toString(), cells.at(1));
    }

    void redrawOffCollectsSilently()
    {
        DataGrid grid;
        grid.setColumns({QStringLiteral("Zeitstempel"), QStringLiteral("Meldung")});
        // No separator is set in this test, so the lines rely on the tab being the default.
        grid.addItem(QStringLiteral("old\tline"));
        // The spies start after the first row is in, so its insertion is not counted.
        QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
        grid.setRedraw(false);
        grid.removeAll();
        for (int i = 0; i < 1000; ++i)
            grid.addItem(QStringLiteral("t%1\tm%1").arg(i));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(reset.count(), 0);
        // The grid's own count already covers the 1000 collected rows, although the model still
        // holds the old one.
        QCOMPARE(grid.rows(), 1000);
        // Views keep what they show until redrawing comes back on.
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->data(grid.model()->index(0, 1)).toString(), QStringLiteral("line"));
        grid.setRedraw(true);
        // One removal and 1000 additions reach the views as a single reset.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(grid.model()->rowCount(), 1000);
        QCOMPARE(grid.cellText(999, 1), QStringLiteral("m999"));
        QCOMPARE(grid.columnCaption(1), QStringLiteral("Meldung"));
        // With redrawing on again, the removal must show in the model without a further call.
        grid.removeAll();
        QCOMPARE(grid.model()->rowCount(), 0);
    }

    // A refill with redrawing off shows its rows in one reset, and in none when they are the rows
    // shown, keys included.
    void refillResetsOnlyWhenTheRowsChange_data()
    {
        QTest::addColumn<QStringList>("lines"); // "key:text"
        QTest::addColumn<bool>("removeFirst");
        QTest::addColumn<bool>("reset");
        // These must be the rows the test fills in first, in the same order; otherwise "the same"
        // would compare different rows and expect no reset wrongly.
        const QStringList shown = {QStringLiteral("3:c"), QStringLiteral("2:b"), QStringLiteral("1:a")};
        QTest::newRow("the same") << shown << true << false;
        QTest::newRow("a new one on top") << (QStringList{QStringLiteral("4:d")} + shown) << true << true;
        QTest::newRow("one fewer at the end") << shown.mid(0, 2) << true << true;
        QTest::newRow("none") << QStringList() << true << true;
        // A change of case alone, "b" to "B", counts as a new text.
        QTest::newRow("one text changed") << QStringList{QStringLiteral("3:c"), QStringLiteral("2:B"), QStringLiteral("1:a")}
                                          << true << true;
        // The visible text is the same here; only key 2 becomes 5. The reset is still due, or the
        // model would go on holding the old key.
        QTest::newRow("one key changed") << QStringList{QStringLiteral("3:c"), QStringLiteral("5:b"), QStringLiteral("1:a")}
                                         << true << true;
        QTest::newRow("one more at the end") << (shown + QStringList{QStringLiteral("0:z")}) << true << true;
        // Without removeAll() the new line joins the three rows shown, which makes c, b, a, z.
        QTest::newRow("added to the rows shown") << QStringList{QStringLiteral("0:z")} << false << true;
        QTest::newRow("nothing added to them") << QStringList() << false << false;
    }

    void refillResetsOnlyWhenTheRowsChange()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, removeFirst);
        QFETCH(bool, reset);
        DataGrid grid;
        grid.setColumns({QStringLiteral("Text")});
        // Cuts "key:text" at the first colon: "3:c" is added as text "c" with key 3, and further
        // colons would stay in the text.
        const auto fill = [&grid](const QStringList &keyed) {
            for (const QString &line : keyed)
                grid.addItem(line.section(u':', 1), line.section(u':', 0, 0).toLongLong());
        };
        // Filled with redrawing on and before the spies exist, so the counts below cover the
        // refill alone.
        fill({QStringLiteral("3:c"), QStringLiteral("2:b"), QStringLiteral("1:a")});
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
        // Rows must not arrive one by one either, so insertions are expected to stay at 0 in every
        // case.
        QSignalSpy others(grid.model(), &QAbstractItemModel::rowsInserted);
        QStringList expected;
        if (!removeFirst)
            expected = {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")};
        for (const QString &line : lines)
            expected.append(line.section(u':', 1));

        grid.setRedraw(false);
        if (removeFirst)
            grid.removeAll();
        fill(lines);
        QCOMPARE(grid.rows(), expected.size());
        // The three rows from the first fill stay visible whatever the refill has collected.
        QCOMPARE(grid.model()->rowCount(), 3);
        grid.setRedraw(true);

        QCOMPARE(resets.count(), reset ? 1 : 0);
        QCOMPARE(others.count(), 0);
        QCOMPARE(grid.model()->rowCount(), expected.size());
        for (int row = 0; row < expected.size(); ++row) {
            // Model and grid are compared again row by row, which also shows that a skipped reset
            // has left the right rows in place.
            QCOMPARE(grid.model()->data(grid.model()->index(row, 0)).toString(), expected.at(row));
            QCOMPARE(grid.cellText(row, 0), expected.at(row));
        }
    }

    // Every change, also switching redrawing off and on around others, keeps the model's
    // contract: no reset is left open (an error dialog may show while redrawing is off), none
    // nests in another.
    void modelKeepsItsContract()
    {
        DataGrid grid;
        // The tester is attached while the grid is still empty, so it also follows the first
        // columns and the first row.
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setColumns({QStringLiteral("A"), QStringLiteral("B")});
        grid.addItem(QStringLiteral("a\tb"));
        grid.setRedraw(false);
        QCOMPARE(grid.model()->rowCount(), 1);
        grid.addItem(QStringLiteral("c\td"));
        QCOMPARE(grid.model()->rowCount(), 1);
        QDialog dialog;
        dialog.show(); // events are processed while redrawing is off
        QCoreApplication::processEvents();
        dialog.hide();
        // The column count changes from two to three while rows are being held back, so both kinds
        // of change have to fit together.
        grid.setColumns({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        grid.addItem(QStringLiteral("e\tf\tg"));
        // Redrawing is already off; a second call must not open anything that the one change back
        // would leave open.
        grid.setRedraw(false);
        grid.removeAll();
        grid.addItem(QStringLiteral("h\ti\tj"));
        grid.setRedraw(true);
        // Switching on twice must be harmless as well, as there is nothing left to publish.
        grid.setRedraw(true);
        // Of the rows added while redrawing was off, only the one after removeAll() is left.
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->data(grid.model()->index(0, 2)).toString(), QStringLiteral("j"));
        grid.addItem(QStringLiteral("k\tl\tm"));
        grid.removeAll();
        QCOMPARE(grid.model()->rowCount(), 0);
    }

    // A pop-up touches its anchor below it, or above it where the area has no room below, and
    // keeps within the area's sides; with room on neither side it takes the roomier one, cut.
    void popupOpensBesideItsAnchorWithinTheArea_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("placed");
        const QSize list(200, 114);
        // The list starts where the anchor ends: 300 + 20 = 320.
        QTest::newRow("room below") << QRect(100, 300, 80, 20) << list << QRect(100, 320, 200, 114);
        // 890 + 20 + 114 = 1024, exactly the height of the area, so the list still goes below.
        QTest::newRow("fits below exactly") << QRect(100, 890, 80, 20) << list << QRect(100, 910, 200, 114);
        // One pixel further down the sum is 1025, so the list goes above, at 891 - 114 = 777.
        QTest::newRow("one pixel short below") << QRect(100, 891, 80, 20) << list << QRect(100, 777, 200, 114);
        QTest::newRow("bottom of the screen") << QRect(100, 991, 80, 20) << list << QRect(100, 877, 200, 114);
        // Starting at 1200 the list would end at 1400; it is moved left to 1280 - 200 = 1080.
        QTest::newRow("right edge") << QRect(1200, 300, 80, 20) << list << QRect(1080, 320, 200, 114);
        QTest::newRow("partly past the left edge") << QRect(-30, 300, 80, 20) << list << QRect(0, 320, 200, 114);
        // No shift can make 1500 fit, so the width is cut to the area's 1280.
        QTest::newRow("wider than the area") << QRect(100, 300, 80, 20) << QSize(1500, 114) << QRect(0, 320, 1280, 114);
        // There are 600 pixels above the anchor and 1024 - 620 = 404 below, so the list goes above
        // with its height cut to 600.
        QTest::newRow("roomier above, cut") << QRect(100, 600, 80, 20) << QSize(200, 700) << QRect(100, 0, 200, 600);
        // Here 300 pixels above stand against 1024 - 320 = 704 below.
        QTest::newRow("roomier below, cut") << QRect(100, 300, 80, 20) << QSize(200, 800) << QRect(100, 320, 200, 704);
    }

    void popupOpensBesideItsAnchorWithinTheArea()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, size);
        QFETCH(QRect, placed);
        QCOMPARE(PopupPlacement::beside(anchor, size, QRect(0, 0, 1280, 1024)), placed);
    }

    // Hovering a cell: a text its column cuts shows whole as the tooltip, one that fits shows
    // none. Both kinds of grid, the read-only logs and the editors.
    void cutCellShowsItsWholeTextOnHover_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        const QString longText = QStringLiteral("Pingtest mit einem sehr langen Meldetext der nicht in die Spalte passt");
        QTest::newRow("log, cut") << false << longText << true;
        QTest::newRow("log, fits") << false << QStringLiteral("kurz") << false;
        QTest::newRow("editor, cut") << true << longText << true;
        QTest::newRow("editor, fits") << true << QStringLiteral("kurz") << false;
    }

    void cutCellShowsItsWholeTextOnHover()
    {
        QFETCH(bool, editable);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        // The tooltip is shared by the whole application, so one left from an earlier case must be
        // gone before this one starts. Hiding may take a moment, hence the wait.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        const QStringList captions = {QStringLiteral("Meldetext"), QStringLiteral("Quelle")};
        std::unique_ptr<QTableView> grid;
        if (editable) {
            auto edit = std::make_unique<EditGrid>();
            edit->setColumns(captions);
            // EditGrid takes a row as a list of cells, while DataGrid below takes it as one line
            // with tabs.
            edit->addRow({text, QStringLiteral("Ping")});
            grid = std::move(edit);
        } else {
            auto log = std::make_unique<DataGrid>();
            log->setColumns(captions);
            log->addItem(text + QStringLiteral("\tPing"));
            grid = std::move(log);
        }
        grid->resize(400, 200);
        grid->setColumnWidth(0, 120);
        grid->show();
        // The cell's rectangle is read only after the window is exposed, when the layout has taken
        // effect.
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        const QModelIndex cell = grid->model()->index(0, 0);
        const QRect rect = grid->visualRect(cell);
        // Guards the case itself: in a font where the long text fitted into the column, the
        // tooltip check would prove nothing.
        QCOMPARE(QFontMetrics(grid->font()).horizontalAdvance(text) > rect.width(), cut); // as the case says

        QWidget *viewport = grid->viewport();
        // The event goes straight to the viewport, which needs no real pointer and no hover delay.
        // It carries the position twice, in the viewport and on the screen.
        QHelpEvent hover(QEvent::ToolTip, rect.center(), viewport->mapToGlobal(rect.center()));
        QCoreApplication::sendEvent(viewport, &hover);
        QCOMPARE(QToolTip::isVisible(), cut);
        if (cut)
            QCOMPARE(QToolTip::text(), text);
        QToolTip::hideText();
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
