#pragma once

#include <QToolButton>

class EditGrid;

// The button at the right end of an editable grid's active cell when that cell's column has a
// drop-down list, as a combo box has one: a click opens the list as F4 does. It takes no focus:
// the keys stay with the grid and its cell editor. Readers find it by its name "Liste öffnen".
class GridDropButton : public QToolButton
{
    Q_OBJECT

public:
    explicit GridDropButton(EditGrid *grid);

    // Shows the button over the active cell's right end, or hides it where the active cell has
    // no list to open (no list, locked, not editable, no cell). Called whenever the cell, its
    // size or its place on the screen may have changed.
    void follow();
    // The width the button takes from the cell the editor covers; 0 while it is not shown there.
    int widthOver(const QModelIndex &index) const;

private:
    EditGrid *m_grid;
};
