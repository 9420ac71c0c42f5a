/*
 * Compares two password entries, words the refusal of an overlong one and writes a new password
 * through PasswordStore within a checked transaction. `store` tests neither length nor agreement,
 * so that is up to its caller.
 */
#include "AdminPassword.h"

#include "CheckedUpdate.h"
#include "PasswordStore.h"

namespace AdminPassword {

QString tooLongText()
{
    return QStringLiteral("Das Passwort darf höchstens %1 Zeichen lang sein!").arg(MaxLength);
}

bool entriesAgree(const QString &first, const QString &second)
{
    return !first.isEmpty() && first == second;
}

bool store(DbConnection &connection, const QString &password)
{
    return ExecuteCheckedUpdate(
        connection,
        [&] { return PasswordStore::setPassword(connection, QStringLiteral("Administrator"), password); },
        QStringLiteral("_Password"), QStringLiteral("Update"));
}

}
