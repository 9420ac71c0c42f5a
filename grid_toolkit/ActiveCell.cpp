/*
 * Treats the grid's current cell as a text with caret and selection, whether or not a line edit is
 * open on it. Reading leaves the grid as it is; select goes through editor, which may open one,
 * and does nothing when the cell yields none.
 */
#include "ActiveCell.h"

#include "EditGrid.h"

#include <QLineEdit>

namespace ActiveCell {

TypeAhead::EditState state(const EditGrid &grid)
{
    auto *edit = qobject_cast<QLineEdit *>(grid.cellEditor());
    if (!edit) {
        const QString text = grid.activeText();
        return {text, 0, static_cast<int>(text.size())};
    }
    if (edit->hasSelectedText())
        return {edit->text(), edit->selectionStart(), edit->selectionLength()};
    return {edit->text(), edit->cursorPosition(), 0};
}

int leftOfCaret(const EditGrid &grid)
{
    const TypeAhead::EditState edit = state(grid);
    // Without an open editor selStart is 0, so the next key counts as typed at the start.
    if (edit.selStart <= 0 || edit.selStart > edit.text.size())
        return 0;
    return edit.text.at(edit.selStart - 1).unicode();
}

QLineEdit *editor(EditGrid &grid)
{
    if (auto *edit = qobject_cast<QLineEdit *>(grid.cellEditor()))
        return edit;
    const QModelIndex cell = grid.currentIndex();
    if (!cell.isValid())
        return nullptr;
    grid.edit(cell);
    return qobject_cast<QLineEdit *>(grid.cellEditor());
}

void select(EditGrid &grid, int start, int length)
{
    QLineEdit *edit = editor(grid);
    if (!edit)
        return;
    const int size = static_cast<int>(edit->text().size());
    start = qBound(0, start, size);
    // Bounded after start: start 9, length 5 on six characters becomes a bare caret at 6.
    length = qBound(0, length, size - start);
    if (length > 0)
        edit->setSelection(start, length);
    else
        edit->setCursorPosition(start);
}

} // namespace ActiveCell
