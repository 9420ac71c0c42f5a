#pragma once

#include <QColor>

// Colours as the roster stores and paints them: red + 256 * green + 65536 * blue.
namespace ColorValue {
qint32 fromColor(const QColor &color);
QColor toColor(qint32 value);
}
