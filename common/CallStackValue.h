#pragma once

#include <QString>
#include <QVariant>

class QLocale;

// How a parameter value appears on the call stack, tested in this order:
//   a list or byte array "[ARRAY]", Null (a null typed QVariant) "[NULL]", an invalid
//   QVariant (Empty) "[EMPTY]", a QObject pointer "[NOTHING]" or "[OBJECT:<class>]",
//   Booleans "True"/"False", anything else its text form; fractional numbers and dates as the
//   system's locale writes them (or `locale`, where given).
// Callers pass "[TYPE]" for object-typed parameters and "[SECRET]" for secrets (see Procedure.h).
namespace CallStackValue {
QString render(const QVariant &value);
QString render(const QVariant &value, const QLocale &locale);
}
