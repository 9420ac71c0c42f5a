/*
 * Packs and unpacks colours bytewise: 0x00FF8040 is red 64, green 128, blue 255; alpha is dropped.
 */
#include "SheetColor.h"

QColor sheetColor(quint32 stored)
{
    return QColor(int(stored & 0xFFu), int((stored >> 8) & 0xFFu), int((stored >> 16) & 0xFFu));
}

quint32 sheetColorValue(const QColor &color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}
