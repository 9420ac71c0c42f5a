#pragma once

#include <QString>
#include <QVariant>

// How a parameter value appears on the call stack, tested in this order:
//   a list or byte array "[ARRAY]", Null (a null typed QVariant) "[NULL]", an invalid
//   QVariant (Empty) "[EMPTY]", a QObject pointer "[NOTHING]" or "[OBJECT:<class>]",
//   Booleans "True"/"False", anything else its text form.
// Callers pass "[TYPE]" for object-typed parameters and "[SECRET]" for secrets (see Procedure.h).
namespace CallStackValue {
QString render(const QVariant &value);
}
