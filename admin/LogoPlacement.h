#pragma once

#include <QPoint>
#include <QSize>

// Where the logo goes on the main window's background: centred, with integer division that
// truncates towards zero, so a window smaller than the logo gives a negative corner and the
// logo is cut at both edges alike.
namespace LogoPlacement {
QPoint topLeft(const QSize &inner, const QSize &logo);
}
