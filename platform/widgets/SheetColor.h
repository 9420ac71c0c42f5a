#pragma once

#include <QColor>

// Colours as the roster stores them: 0x00BBGGRR, red in the lowest byte. The high byte is
// ignored, so a stored value with stray upper bits still names its colour.
QColor sheetColor(quint32 stored);
quint32 sheetColorValue(const QColor &color);
