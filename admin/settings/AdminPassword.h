#pragma once

#include "DbConnection.h"

#include <QString>

// The password of "Administrator", the one the program's start asks for.
namespace AdminPassword {

constexpr int MaxLength = 50;

// The refusal of a longer entry, which only a paste or a set-text can bring.
QString tooLongText();

// Both entries the same and not empty.
bool entriesAgree(const QString &first, const QString &second);

// Stores the hashed form of `password` in the row "Administrator" (item "_Password", action
// "Update"); the update must change exactly that one row. False after a reported failure: the
// old password then stays. The password is never recorded or shown.
bool store(DbConnection &connection, const QString &password);

}
