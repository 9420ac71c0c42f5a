#pragma once

#include <QStringList>

namespace DefaultPrinter {
// Prints `lines` on the default printer in its current font; false when there is none.
bool print(const QStringList &lines);
}
