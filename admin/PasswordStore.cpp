/*
 * Supplies the SQL for reading and changing stored passwords; new values pass through
 * PasswordHash, except where the caller brings the finished hash.
 */
#include "PasswordStore.h"

#include "DbConnection.h"
#include "PasswordHash.h"

QString PasswordStore::selectLoginWord()
{
    return QStringLiteral("SELECT LoginWord FROM _PassWord WHERE Menue = ?");
}

// Only updates: a name without a row changes nothing, and the result is then 0.
int PasswordStore::setPassword(DbConnection &cn, const QString &menue, const QString &password)
{
    return cn.execute(QStringLiteral("UPDATE _PassWord SET LoginWord = ? WHERE Menue = ?"),
                      {PasswordHash::hash(password), menue});
}

// Derives the hash during the call, which takes noticeable time; the overload below lets a caller
// do that beforehand.
int PasswordStore::replaceClearValue(DbConnection &cn, const QString &menue, const QString &clearValue)
{
    return replaceClearValue(cn, menue, clearValue, PasswordHash::hash(clearValue));
}

int PasswordStore::replaceClearValue(DbConnection &cn, const QString &menue, const QString &clearValue,
                                     const QString &hashed)
{
    // The values are bound by position: new value, name, old value.
    return cn.execute(QStringLiteral("UPDATE _PassWord SET LoginWord = ? WHERE Menue = ? AND LoginWord = ?"),
                      {hashed, menue, clearValue});
}
