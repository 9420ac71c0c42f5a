/*
 * Keeps one button at the right end of the grid's current cell and passes its click to the grid.
 * follow() works out visibility and place anew from the grid's state, so it must run after that
 * state changes; widthOver() then tells how much of a cell the button covers.
 */
#include "GridDropButton.h"

#include "EditGrid.h"

GridDropButton::GridDropButton(EditGrid *grid) : QToolButton(grid->viewport()), m_grid(grid)
{
    setObjectName(QStringLiteral("dropDownButton"));
    setArrowType(Qt::DownArrow);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Liste öffnen"));
    setToolTip(QStringLiteral("Liste öffnen (F4 oder Alt+Pfeil nach unten)"));
    setCursor(Qt::ArrowCursor);
    hide();
    connect(this, &QToolButton::clicked, grid, &EditGrid::dropDownActiveCell);
}

void GridDropButton::follow()
{
    const QModelIndex cell = m_grid->currentIndex();
    const bool offered = cell.isValid() && m_grid->columnDropDown(cell.column()) && !m_grid->isColumnHidden(cell.column())
                      && (m_grid->model()->flags(cell) & Qt::ItemIsEditable);
    QRect rect = offered ? m_grid->visualRect(cell) : QRect();
    if (rect.isEmpty()) {
        hide();
        return;
    }
    // At the right end of the part of the cell one sees, where the grid shows only part of it.
    const QRect seen = rect.intersected(m_grid->viewport()->rect());
    if (!seen.isEmpty())
        rect = seen;
    // Square, but at most half the cell: 20 high and 30 wide gives 15. QRect::right() is the last
    // pixel inside, hence the + 1.
    const int width = qMax(1, qMin(rect.height(), rect.width() / 2));
    setGeometry(rect.right() + 1 - width, rect.top(), width, rect.height());
    setAccessibleDescription(m_grid->columnCaption(cell.column()));
    raise(); // over a cell editor opened after it
    show();
}

int GridDropButton::widthOver(const QModelIndex &index) const
{
    return !isHidden() && index == m_grid->currentIndex() ? width() : 0;
}
