#pragma once

#include <QString>
#include <QVariant>

class DbConnection;

// The rows of _PassWord as the login and the password windows use them. Every value is bound;
// nothing here records or reports a password.
namespace PasswordStore {
// The statement that reads the stored value of one name (its one parameter: Menue).
QString selectLoginWord();
// Writes the hashed form of `password` as the value of `menue`; returns the rows changed.
int setPassword(DbConnection &cn, const QString &menue, const QString &password);
// Replaces the value in clear `clearValue` of `menue` by the hashed form of the same password.
// Only a row that still holds that value changes, so a password set meanwhile is kept.
// Returns the rows changed; throws RuntimeError when the update fails.
int replaceClearValue(DbConnection &cn, const QString &menue, const QString &clearValue);
// The same with the hashed form made beforehand (PasswordHash::hash of `clearValue`).
int replaceClearValue(DbConnection &cn, const QString &menue, const QString &clearValue, const QString &hashed);
}
