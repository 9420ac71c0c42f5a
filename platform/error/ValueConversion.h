#pragma once

#include <QVariant>

// Values to whole numbers the way an assignment to Long or Integer converts them: numbers round
// half to even, True is -1, text is read as a number (13 when it is none), a value beyond the
// range raises 6. What Null (or an empty value) gives depends on where the value comes from:
// a database field raises 94, a saved property reads as 0.
namespace ValueConversion {
enum class Null { Raises, IsZero };

// True for every integral and floating-point type (not for Bool and text).
bool isNumber(const QVariant &value);

qint32 toLong(const QVariant &value, Null null = Null::Raises);
qint16 toInteger(const QVariant &value, Null null = Null::Raises);
}
