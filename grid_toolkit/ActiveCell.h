#pragma once

#include "TypeAhead.h"

class EditGrid;
class QLineEdit;

// The active cell of an editable grid as an edit field: its text, caret and selection. Without
// an open editor the next key replaces the whole text (the editor opens with it selected).
namespace ActiveCell {

TypeAhead::EditState state(const EditGrid &grid);
// The character just left of the caret, 0 at the start of the text.
int leftOfCaret(const EditGrid &grid);
// The cell editor, opened on the active cell when none is open; nullptr for a cell that takes
// no text (locked, check box).
QLineEdit *editor(EditGrid &grid);
// Selects `length` characters from `start` in the editor (opened when needed); the caret ends
// behind the selection.
void select(EditGrid &grid, int start, int length);

} // namespace ActiveCell
