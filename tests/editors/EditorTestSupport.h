/*
 * Simulates mouse and keyboard input on an EditGrid through Qt Test and reads back what the grid
 * and its drop-downs show. A cell is found by row number and column name, clicked, and then fed
 * keys, which go to the open cell editor if there is one and otherwise to the grid. The checks
 * inside these helpers leave only the helper when they fail, so a caller that must not go on has
 * to ask QTest::currentTestFailed().
 */
#pragma once

#include "EditGrid.h"
#include "GridDropDown.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

// Drives an editor's grid with the keys and clicks of a user.
namespace EditorTest {

// Looked up anew for each key, because a key such as F2 may open or close the cell editor in
// between.
inline QWidget *keyTarget(EditGrid &grid)
{
    return grid.cellEditor() ? grid.cellEditor() : static_cast<QWidget *>(&grid);
}

inline void clickCell(EditGrid &grid, int row, int column)
{
    // visualRect() depends on the scroll position, so the cell is brought into view before its
    // centre is computed.
    grid.scrollTo(grid.model()->index(row, column));
    const QRect rect = grid.visualRect(grid.model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

inline void clickHeader(EditGrid &grid, int column)
{
    QHeaderView *header = grid.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

inline void selectRow(EditGrid &grid, int row)
{
    QHeaderView *header = grid.verticalHeader();
    const QRect rect(0, header->sectionViewportPosition(row), header->width(), header->sectionSize(row));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

inline void press(EditGrid &grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(grid), key, modifiers);
}

// Replaces the text of a cell as a user does: into the cell, F2, select all, type.
inline void editCell(EditGrid &grid, int row, const QString &column, const QString &text)
{
    const int col = grid.columnIndex(column);
    QVERIFY2(col >= 0, qPrintable(column));
    clickCell(grid, row, col);
    QCOMPARE(grid.row(), row);
    QCOMPARE(grid.col(), col);
    press(grid, Qt::Key_F2);
    QVERIFY(grid.cellEditor());
    press(grid, Qt::Key_Home);
    // Home and Shift+End select the whole text, so the first typed character replaces it. Empty
    // text has no such character and needs Delete instead. The editor stays open afterwards; the
    // caller's next action has to leave the cell.
    press(grid, Qt::Key_End, Qt::ShiftModifier);
    if (text.isEmpty())
        press(grid, Qt::Key_Delete);
    for (const QChar c : text)
        QTest::keyClick(keyTarget(grid), c.toLatin1());
}

// Opens the column's drop-down with F4 and picks the row showing `name`.
inline void pickFromList(EditGrid &grid, int row, const QString &column, const QString &name)
{
    const int col = grid.columnIndex(column);
    clickCell(grid, row, col);
    QCOMPARE(grid.col(), col);
    GridDropDown *list = grid.columnDropDown(col);
    QVERIFY(list);
    press(grid, Qt::Key_F4);
    QVERIFY(list->isDroppedDown());
    for (int r = 0; r < list->rows(); ++r) {
        if (list->cellText(r, 0) == name) {
            list->setRow(r);
            QTest::keyClick(list->view(), Qt::Key_Return);
            QVERIFY(!list->isDroppedDown());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("not in the list: ") + name));
}

// Space on a check-box cell (a click would toggle it as well).
inline void toggle(EditGrid &grid, int row, const QString &column)
{
    QVERIFY(grid.setCurrentCell(row, grid.columnIndex(column)));
    press(grid, Qt::Key_Space);
}

inline QStringList column(const EditGrid &grid, const QString &name)
{
    QStringList out;
    // Stops before index rows(), the row where new entries are typed, so an uncommitted new row is
    // not in the result.
    for (int r = 0; r < grid.rows(); ++r)
        out << grid.cellText(r, name);
    return out;
}

inline QStringList listRows(const GridDropDown &list)
{
    QStringList out;
    for (int r = 0; r < list.rows(); ++r)
        out << list.cellText(r, 0);
    return out;
}

}
