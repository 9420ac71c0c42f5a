/*
 * Checks the sheet grid from two sides, its own setters and getters and the Qt model behind it, so
 * that both must give the same answer. The grid's calls count rows and columns from 1, while model
 * indexes, header sections and the accessibility table count from 0: cell (3, 17) is index (2,
 * 16). Tests with a grid build their own and set its bounds before touching a cell, since a cell
 * outside them is an error. Signal counts show what switching redrawing off holds back.
 */
#include "SheetColor.h"
#include "RuntimeError.h"
#include "SheetGrid.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the rows for
// its namesake.
class TestSheetGrid : public QObject
{
    Q_OBJECT

private slots:
    void storedColoursHaveRedInTheLowestByte_data()
    {
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<QColor>("color");
        QTest::newRow("red") << quint32(255) << QColor(255, 0, 0);
        QTest::newRow("green") << quint32(0xFF00) << QColor(0, 255, 0);
        QTest::newRow("blue") << quint32(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("light grey") << quint32(0xCFCFCF) << QColor(0xCF, 0xCF, 0xCF);
        // The bytes swap ends: 0x56, the lowest, is red, 0x34 is green and 0x12 is blue.
        QTest::newRow("mixed") << quint32(0x123456) << QColor(0x56, 0x34, 0x12);
        QTest::newRow("high byte ignored") << quint32(0x80000001) << QColor(1, 0, 0);
    }

    void storedColoursHaveRedInTheLowestByte()
    {
        QFETCH(quint32, stored);
        QFETCH(QColor, color);
        QCOMPARE(sheetColor(stored), color);
        // The way back cannot restore the dropped high byte, hence the mask: 0x80000001 returns as
        // 0x000001.
        QCOMPARE(sheetColorValue(color), stored & 0xFFFFFFu);
    }

    void cellsKeepTextPatternAndColours()
    {
        SheetGrid grid;
        grid.setMaxCol(49);
        grid.setMaxRow(31);
        QCOMPARE(grid.maxRow(), 31);
        QCOMPARE(grid.maxCol(), 49);
        grid.setText(3, 17, QStringLiteral("12"));
        grid.setPattern(3, 17, 4, 255, 0xCFCFCF);
        QCOMPARE(grid.text(3, 17), QStringLiteral("12"));
        QCOMPARE(grid.pattern(3, 17), 4);
        QCOMPARE(grid.foreColor(3, 17), QColor(Qt::red));
        QCOMPARE(grid.backColor(3, 17), QColor(0xCF, 0xCF, 0xCF));
        QCOMPARE(grid.pattern(3, 16), 0);
        QCOMPARE(grid.model()->index(2, 16).data().toString(), QStringLiteral("12"));

        // Shrinking and growing keeps the cells that remain; cleared cells are plain again.
        grid.setMaxRow(28);
        grid.setMaxRow(31);
        QCOMPARE(grid.text(3, 17), QStringLiteral("12"));
        grid.clearCell(3, 17);
        QCOMPARE(grid.text(3, 17), QString());
        QCOMPARE(grid.pattern(3, 17), 0);
        // An invalid QColor means no colour at all; black would be a valid one.
        QVERIFY(!grid.foreColor(3, 17).isValid());
    }

    void cellsOutsideTheSheetAreErrors()
    {
        SheetGrid grid;
        grid.setMaxCol(2);
        grid.setMaxRow(2);
        QVERIFY_THROWS_EXCEPTION(RuntimeError, grid.setText(3, 1, QStringLiteral("x")));
        // Column 0 lies outside too, as counting starts at 1.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, grid.setPattern(1, 0, 1, 0, 0));
        QVERIFY_THROWS_EXCEPTION(RuntimeError, grid.setColText(3, QStringLiteral("x")));
    }

    void headingsAndGeometry()
    {
        SheetGrid grid;
        grid.setMaxCol(3);
        grid.setMaxRow(2);
        grid.setColText(1, QStringLiteral("0\n00"));
        grid.setRowText(2, QStringLiteral("Elektriker"));
        QCOMPARE(grid.colText(1), QStringLiteral("0\n00"));
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("0\n00"));
        QCOMPARE(grid.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("Elektriker"));
        // The range may reach past the two rows that exist now; row 5, added below, relies on it.
        grid.setRowHeight(1, 31, 228);
        grid.setHeadingHeight(500);
        // Heights are given in fifteenths of a pixel and the fraction is dropped: 228 gives 15
        // pixels, and 500 gives 33.
        QCOMPARE(grid.rowHeightPixels(1), 228 / 15);
        QCOMPARE(grid.rowHeightPixels(2), 228 / 15);
        QCOMPARE(grid.horizontalHeader()->height(), 500 / 15);
        grid.setColWidth(1, 3, 512);
        // The expected width is measured in the grid's own font, since 512 must come out two
        // digits wide whatever the font.
        const int digit = QFontMetrics(grid.font()).horizontalAdvance(QLatin1Char('0'));
        QCOMPARE(grid.colWidthPixels(2), 2 * digit);
        // Rows added later get the height set for the range.
        grid.setMaxRow(5);
        QCOMPARE(grid.rowHeightPixels(5), 228 / 15);
    }

    void redrawOffAnnouncesOnce()
    {
        SheetGrid grid;
        grid.setMaxCol(48);
        grid.setMaxRow(31);
        QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
        grid.setRedraw(false);
        for (int r = 1; r <= 31; ++r)
            for (int c = 1; c <= 48; ++c)
                grid.setPattern(r, c, 1, 0xFFFFFF, 0xCFCFCF);
        // The 31 * 48 = 1488 changes so far must have sent nothing.
        QCOMPARE(changed.count(), 0);
        grid.setRedraw(true);
        QCOMPARE(changed.count(), 1);
        grid.setText(1, 1, QStringLiteral("x"));
        QCOMPARE(changed.count(), 2);
    }

    void modelPassesTheTester()
    {
        SheetGrid grid;
        // Attached before the first change, so the tester follows the signals of the insertions,
        // edits and removals below.
        QAbstractItemModelTester tester(grid.sheetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setMaxCol(49);
        grid.setMaxRow(28);
        grid.setPattern(1, 1, 1, 0xFF, 0);
        grid.setText(1, 1, QStringLiteral("7"));
        grid.setMaxRow(31);
        grid.setColText(49, QStringLiteral("24\n00"));
        grid.clearCells();
        grid.setMaxRow(0);
    }

    void cellsReachAssistiveTechnology()
    {
        SheetGrid grid;
        grid.setMaxCol(3);
        grid.setMaxRow(2);
        grid.setColText(2, QStringLiteral("0\n30"));
        grid.setText(2, 2, QStringLiteral("10"));
        grid.show();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&grid);
        QVERIFY(iface);
        QAccessibleTableInterface *table = iface->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 3);
        QAccessibleInterface *cell = table->cellAt(1, 1);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("10"));
        // Only the second line of the heading is looked for, which leaves open how the line break
        // is passed on.
        QVERIFY(table->columnDescription(1).contains(QStringLiteral("30")));
    }

    void paintsWithoutTrouble()
    {
        SheetGrid grid;
        grid.setMaxCol(4);
        grid.setMaxRow(1);
        grid.setPattern(1, 1, 1, 0xFF, 0xCFCFCF);
        grid.setText(1, 1, QStringLiteral("1"));
        grid.setPattern(1, 2, 4, 0xFFFFFF, 0xCFCFCF);
        grid.setPattern(1, 3, 4, 0x000000, 0xCFCFCF);
        grid.setText(1, 3, QStringLiteral("2"));
        grid.resize(300, 100);
        const QImage image = grid.grab().toImage();
        QVERIFY(!image.isNull());
        // The solid cell is filled with its foreground colour.
        const QRect cellRect = grid.visualRect(grid.model()->index(0, 0));
        // visualRect() is in viewport coordinates but the image covers the whole widget with its
        // headings, so the point is mapped; one pixel inwards keeps it off the cell's edge.
        const QPoint corner = grid.viewport()->mapTo(&grid, cellRect.topLeft() + QPoint(1, 1));
        QCOMPARE(QColor(image.pixel(corner)), QColor(Qt::red));
    }
};

QTEST_MAIN(TestSheetGrid)
#include "tst_sheetgrid.moc"
