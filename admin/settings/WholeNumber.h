#pragma once

#include <QString>

// A whole number typed into a settings box, converted and range-checked before it goes near
// SQL: SQLite would store '' or text in an INTEGER column, and the watcher's start would then
// fail on the row.
struct WholeNumber
{
    bool ok = false;
    qint64 value = 0;
    QString message; // why the text was refused; empty when ok

    // Only the digits 0-9 count ("030" is 30); an empty text, a sign, a blank or a value outside
    // [minimum, maximum] is refused with a message naming `caption`.
    static WholeNumber parse(const QString &text, const QString &caption, qint64 minimum, qint64 maximum);
};

// A refused value: the message for the user and the box to put the focus into.
struct FieldProblem
{
    QString field;   // object name of the box
    QString message;
};
