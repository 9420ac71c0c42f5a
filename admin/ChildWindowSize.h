#pragma once

#include <QSize>

class QTableView;
class QWidget;

// The size a child window's content asks for, measured before the window is first shown. A
// grid's own size hint is a fixed 256 x 192 whatever its columns, so a window laid out on it
// would show two or three of them: here each grid asks for all its visible columns, its
// headers and its rows (at least MinimumRows, at most MaximumRows; more rows scroll).
namespace ChildWindowSize {

constexpr int MinimumRows = 10;
constexpr int MaximumRows = 31; // a month of the roster

// What the grid needs to show every visible column and its rows, frame and scroll bars included.
QSize gridNeed(const QTableView &grid);
// The window's layout hint with each grid given what it needs.
QSize contentSize(QWidget &window);

}
