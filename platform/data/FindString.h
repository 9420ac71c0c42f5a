#pragma once

#include <QList>
#include <QString>

// A find string of an in-memory record set's filter:
//   [Field] = 'text' AND [Other] = 'it''s'
// Field names stand in square brackets, values in single quotes with inner quotes doubled,
// terms are joined by AND. Parsing is strict: anything else is an error, never a silent match.
struct FindTerm
{
    QString field;
    QString value;
};

// Throws RuntimeError (InvalidArgument) on a malformed find string. An empty or blank find
// string yields no terms.
QList<FindTerm> parseFindString(const QString &findString);
