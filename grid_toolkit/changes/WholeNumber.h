#pragma once

#include <QString>

// A cell text as a 32-bit whole number: a fraction goes to the nearest whole number, a half to
// the even neighbour ("12.5" -> 12, "13.5" -> 14). Text that is no number raises 13, a value
// outside 32 bits raises 6. The empty text is 0.
qint32 wholeNumberFromText(const QString &text);
