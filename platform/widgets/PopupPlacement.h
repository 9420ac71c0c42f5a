#pragma once

#include <QRect>

class QWidget;

// Where a pop-up of our own (a grid's drop-down list, a date box's calendar) opens beside what it
// belongs to: below it, or above it where the screen's available area has no room below; never
// past the area's left or right edge, and always touching its anchor. Qt places its own combo
// lists and menus alike; pop-ups it does not place come here.
namespace PopupPlacement {

// `anchor` and the result in global coordinates; `available` the area of the anchor's screen.
// With room for `size` on neither side the pop-up takes the roomier side, cut to it.
QRect beside(const QRect &anchor, const QSize &size, const QRect &available);

// Moves and, when it does not fit, cuts `popup` (a window, sized as wanted) beside `anchor`, a
// rectangle in `owner`'s coordinates, on the screen that shows the anchor.
void place(QWidget &popup, const QWidget &owner, const QRect &anchor);

}
