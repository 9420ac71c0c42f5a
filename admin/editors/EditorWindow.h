#pragma once

#include <memory>

class DbConnection;
class EditGrid;
class QBoxLayout;
class QLabel;
class QPushButton;
class QString;
class clsGridChange;

// What the grid editors share around their grid: naming, buttons, closing and unloading.
namespace EditorWindow {

// The label names the grid for the screen reader too.
void labelGrid(QLabel *label, const QString &labelName, EditGrid *grid, const QString &gridName);
// Save and cancel at the right end of a row.
void addButtons(QBoxLayout *row, QPushButton *save, QPushButton *cancel);
// True when the editor may close without saving: nothing changed (a refused row counts as a
// change), or the user agrees to drop the changes.
bool mayDiscard(clsGridChange *tracker);
// Drops the tracker and closes the connection; unloading goes on whatever fails.
void unload(std::unique_ptr<clsGridChange> &tracker, DbConnection &connection);

}
