#pragma once

#include <QVariant>

// Conversions of database values to whole numbers the way the watcher's settings are read:
// rounded half to even; Null raises 94, text that is no number 13, a value out of range 6.
namespace ValueConversion {
constexpr long InvalidUseOfNull = 94;

qint32 toLong(const QVariant &value);
qint16 toInteger(const QVariant &value);
}
