#pragma once

#include "EditGrid.h"
#include "GridDropDown.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QWindow>
#include <QtTest>

// An editable grid worked with the mouse as a user does it. Right clicks go through the window,
// as the platform delivers them, so that the press brings the context menu event as well.
namespace GridMouse {

inline void rightClick(QWidget *widget, const QPoint &pos)
{
    QWindow *window = widget->window()->windowHandle();
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, window->mapFromGlobal(widget->mapToGlobal(pos)));
}

inline void rightClickCell(EditGrid &grid, int row, int column)
{
    grid.scrollTo(grid.model()->index(row, column));
    rightClick(grid.viewport(), grid.visualRect(grid.model()->index(row, column)).center());
}

inline QRect rowHeaderRect(EditGrid &grid, int row)
{
    const QHeaderView *header = grid.verticalHeader();
    return QRect(0, header->sectionViewportPosition(row), header->width(), header->sectionSize(row));
}

inline void rightClickRowHeader(EditGrid &grid, int row)
{
    grid.scrollTo(grid.model()->index(row, 0));
    rightClick(grid.verticalHeader()->viewport(), rowHeaderRect(grid, row).center());
}

// The pop-up menu shown now, found as a user sees it: among the top-level windows.
inline QMenu *shownMenu()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (auto *menu = qobject_cast<QMenu *>(window); menu && menu->isVisible())
            return menu;
    return nullptr;
}

inline QAction *entry(QMenu *menu, const QString &text)
{
    const QList<QAction *> actions = menu ? menu->actions() : QList<QAction *>();
    for (QAction *action : actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

// A click on the menu's entry of that text, where it is drawn.
inline void clickEntry(QMenu *menu, const QString &text)
{
    QAction *action = entry(menu, text);
    QVERIFY2(action, qPrintable(QStringLiteral("no menu entry ") + text));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
}

// A click on the drop-down button of the active cell.
inline void clickDropButton(EditGrid &grid)
{
    QAbstractButton *button = grid.dropDownButton();
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// A click on the row of the open list that shows `text`.
inline void clickListRow(GridDropDown &list, const QString &text)
{
    QVERIFY(list.isDroppedDown());
    for (int r = 0; r < list.rows(); ++r) {
        if (list.cellText(r, 0) != text)
            continue;
        QTableView *view = list.view();
        const QModelIndex at = view->model()->index(r, 0);
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(at).center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("not in the list: ") + text));
}

}
