/*
 * Runs writing SQL statements with error reporting, and tests and releases record sets. The
 * SQLExecute overload without bound values forwards to the one with them, which puts begin and
 * commit around the statement. On an exception that overload rolls back, lets SQLFailureMessage
 * compose the text and hands it to ShowErrorMessage; the caller learns of the failure from the
 * false return. The record set helpers work inside Procedure::run, while SQLExecute records its
 * entry and handles exceptions itself.
 */
#include "modDatabase.h"

#include "PendingError.h"
#include "Procedure.h"
#include "modLibraryBasis.h"

#include <exception>

namespace {
const QString lineBreaks = QStringLiteral("\r\n\r\n");
}

// The first colon matters: with an error pending, ShowErrorMessage passes on only the text before
// it. For the action "Insert" that is "Error during Insert " with its trailing blank; a colon
// inside the action would cut it earlier.
QString SQLFailureMessage(const QString &item, const QString &action, const QString &description,
                          bool transaction)
{
    QString message = QStringLiteral("Error during ") + action + QStringLiteral(" : '") + item
        + QStringLiteral("' !") + lineBreaks + description + lineBreaks;
    if (transaction)
        message += action.toUpper() + QStringLiteral(" CANCELED !!");
    return message;
}

bool SQLExecute(DbConnection &I_conDB, const QString &I_strSQL, const QString &I_strItem,
                const QString &I_strAction, bool I_blnTransaction)
{
    // The empty list also shapes the recorded entry: the other overload then leaves I_params out.
    return SQLExecute(I_conDB, I_strSQL, QVariantList(), I_strItem, I_strAction, I_blnTransaction);
}

bool SQLExecute(DbConnection &I_conDB, const QString &I_strSQL, const QVariantList &I_params,
                const QString &I_strItem, const QString &I_strAction, bool I_blnTransaction)
{
    const char *entry = "[modDatabase] Public Function SQLExecute(ByRef I_conDB As ADODB.Connection, ByRef "
                        "I_strSQL As String,ByVal I_strItem, ByVal I_strAction,Optional ByVal "
                        "I_blnTransaction As Boolean = True) As Boolean";
    // Bound values are not recorded one by one: they may hold secrets.
    if (I_params.isEmpty())
        Procedure(entry, {{"I_blnTransaction", I_blnTransaction},
                          {"I_strAction", I_strAction},
                          {"I_strItem", I_strItem},
                          {"I_strSQL", I_strSQL},
                          CallParam::object("I_conDB")});
    else
        Procedure(entry, {{"I_blnTransaction", I_blnTransaction},
                          {"I_strAction", I_strAction},
                          {"I_strItem", I_strItem},
                          {"I_params", I_params},
                          {"I_strSQL", I_strSQL},
                          CallParam::object("I_conDB")});
    try {
        // Begin stands inside the try so that a failed begin is reported like a failed statement.
        // With I_blnTransaction false, a transaction the caller has open is neither committed nor
        // rolled back here.
        if (I_blnTransaction)
            I_conDB.beginTrans();
        I_conDB.execute(I_strSQL, I_params);
        if (I_blnTransaction)
            I_conDB.commitTrans();
        return true;
    } catch (...) {
        // Has to live until ShowErrorMessage returns: that function asks whether an error is
        // pending, and the description below is read from the current one.
        const PendingError::Scope pending(PendingError::fromException(std::current_exception()));
        // Rolled back before the message: it waits for the user with timers running, and must
        // not keep the write lock meanwhile. A failed begin leaves no transaction to roll back;
        // one the database ended by itself leaves a rollback that fails, which changes nothing.
        if (I_blnTransaction && I_conDB.inTransaction()) {
            // An exception from the rollback is dropped, so the dialog still reports the error
            // that made it necessary.
            try {
                I_conDB.rollbackTrans();
            } catch (...) {
            }
        }
        ShowErrorMessage(
            SQLFailureMessage(I_strItem, I_strAction, PendingError::current().description, I_blnTransaction));
        return false;
    }
}

bool IsRecordsetEmpty(const Recordset &I_rsRecordset)
{
    Procedure proc("[modDatabase] Public Function IsRecordsetEmpty(ByRef I_rsRecordset As ADODB.Recordset) As "
                   "Boolean",
                   {CallParam::object("I_rsRecordset")});
    // Starts as true, so a closed record set counts as empty without being asked for BOF or EOF.
    bool result = true;
    proc.run([&] {
        if (I_rsRecordset.isOpen())
            result = I_rsRecordset.isBOF() && I_rsRecordset.isEOF();
    });
    return result;
}

void ClearRecordset(Recordset &I_rsRecordset)
{
    Procedure proc("[modDatabase] Public Sub ClearRecordset(ByRef I_rsRecordset As ADODB.Recordset)",
                   {CallParam::object("I_rsRecordset")});
    proc.run([&] {
        if (I_rsRecordset.isOpen())
            I_rsRecordset.close();
        // Comes after the close, because from here on this handle no longer reaches the old record
        // set.
        I_rsRecordset = Recordset();
    });
}
