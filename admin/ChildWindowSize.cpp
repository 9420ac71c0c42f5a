#include "ChildWindowSize.h"

#include "GridColumnFit.h"

#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

namespace {

// Before its window is first shown every widget counts as hidden; only one hidden on purpose,
// or living in a window of its own (a drop-down list), takes no room.
bool takesRoom(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget()) {
        if (w->isWindow() || (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            return false;
    }
    return true;
}

// Before the window is first shown its layouts keep what they measured once: every widget and
// every layout of the window measures afresh.
void remeasure(QWidget &window)
{
    for (QWidget *w : window.findChildren<QWidget *>())
        w->updateGeometry();
    for (QLayout *l : window.findChildren<QLayout *>())
        l->invalidate();
}

// As the grid sizes its headers: a scroll area's minimum hint does not count for them.
QSize headerHint(const QHeaderView &header)
{
    return header.sizeHint().boundedTo(header.maximumSize()).expandedTo(header.minimumSize());
}

QSize hintOf(const QWidget &widget)
{
    // As a layout counts it.
    return widget.sizeHint()
        .expandedTo(widget.minimumSizeHint())
        .boundedTo(widget.maximumSize())
        .expandedTo(widget.minimumSize());
}

}

namespace ChildWindowSize {

QSize gridNeed(const QTableView &grid)
{
    const QHeaderView *top = grid.horizontalHeader();
    const QHeaderView *side = grid.verticalHeader();
    const int frame = 2 * grid.frameWidth();
    const int sideWidth = takesRoom(side, &grid) ? headerHint(*side).width() : 0;
    const int topHeight = takesRoom(top, &grid) ? headerHint(*top).height() : 0;
    const int bar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid.verticalScrollBar());

    const int rowCount = side->count() - side->hiddenSectionCount();
    int rows = qMin(side->length(), MaximumRows * side->defaultSectionSize());
    if (rowCount < MinimumRows)
        rows += (MinimumRows - rowCount) * side->defaultSectionSize();

    // Room for both scroll bars: a window narrower than its grid needs the horizontal one, and
    // rows beyond the height take the vertical one without hiding the last column.
    const int vbar = grid.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : bar;
    const int hbar = grid.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : bar;
    // The columns as wide as they open, not as a narrower or wider grid has laid them out.
    const int columns = GridColumnFit::naturalLength(grid);
    return {frame + sideWidth + columns + vbar, frame + topHeight + rows + hbar};
}

QSize contentSize(QWidget &window)
{
    if (!window.layout())
        return window.size();
    // The layouts measure the window with each grid asking for at least what it needs; the
    // grids' own minimums come back afterwards, so the user can still make the window smaller.
    QList<QPair<QTableView *, QSize>> minimums;
    for (QTableView *grid : window.findChildren<QTableView *>()) {
        if (!takesRoom(grid, &window))
            continue;
        minimums.append({grid, grid->minimumSize()});
        grid->setMinimumSize(gridNeed(*grid).expandedTo(grid->minimumSize()));
    }
    remeasure(window);
    const QSize size = hintOf(window);
    for (const auto &[grid, minimum] : std::as_const(minimums))
        grid->setMinimumSize(minimum);
    remeasure(window);
    return size;
}

}
