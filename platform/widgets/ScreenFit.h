#pragma once

#include <QPoint>

class QRect;
class QSize;
class QWidget;

// Top-level windows wholly on their screen's available area, their frame (title bar, borders)
// included. A window manager frames a window only after it is shown: its frame is unknown before.
namespace ScreenFit {

// Where a box of `size` at `at` goes to lie within `area`: moved no further than needed, its top
// left corner kept inside where it is larger.
QPoint keptInside(const QPoint &at, const QSize &size, const QRect &area);

// True once the window system has put a frame around `window`.
bool framed(const QWidget &window);

// Resizes `window` towards `wanted` (without its frame) as far as its screen's available area
// allows, and keeps the whole window, frame included, on that area.
void fitOnScreen(QWidget &window, const QSize &wanted);

// For a window just shown: fits it at its size now and, while its frame is still unknown, once
// more at its first move or resize after the frame is known, unless it is maximised, full screen
// or minimised by then.
void fitShown(QWidget &window);

}
