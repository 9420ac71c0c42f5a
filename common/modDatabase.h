#pragma once

#include "DbConnection.h"
#include "Recordset.h"

#include <QString>
#include <QVariantList>

// SQL helpers of both programs.

// Runs one writing statement, in a transaction of its own unless I_blnTransaction is false.
// On failure it reports the error (error dialog, procedure "Error during <action> "), rolls the
// transaction back and returns false: nothing of the statement is in the database. Values go
// in I_params as bound parameters ("?").
bool SQLExecute(DbConnection &I_conDB, const QString &I_strSQL, const QString &I_strItem,
                const QString &I_strAction, bool I_blnTransaction = true);
bool SQLExecute(DbConnection &I_conDB, const QString &I_strSQL, const QVariantList &I_params,
                const QString &I_strItem, const QString &I_strAction, bool I_blnTransaction = true);

// The message SQLExecute composes for a failure:
// "Error during <action> : '<item>' !", CR LF CR LF, the description, CR LF CR LF, and with a
// transaction "<ACTION> CANCELED !!".
QString SQLFailureMessage(const QString &item, const QString &action, const QString &description,
                          bool transaction);

// True when the record set is closed, or open without a current row to read (BOF and EOF).
bool IsRecordsetEmpty(const Recordset &I_rsRecordset);

// Closes an open record set and lets go of it: the caller's handle is a fresh, closed
// record set afterwards; other handles to the old one keep it.
void ClearRecordset(Recordset &I_rsRecordset);
