/*
 * Packs a colour into one number and back: red 1, green 2, blue 3 gives 1 + 512 + 196608 = 197121.
 */
#include "ColorValue.h"

namespace ColorValue {

qint32 fromColor(const QColor &color)
{
    return qint32(color.red()) + 256 * qint32(color.green()) + 65536 * qint32(color.blue());
}

// Bits above the lowest 24 are ignored, and the colour is opaque.
QColor toColor(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}
