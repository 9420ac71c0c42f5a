#pragma once

#include "SmsSettings.h"

#include <QString>

// Whether the daemon has begun to take a spool file from Outgoing, and taking one back that it
// has not.
//
// smsd (3.1) never locks a file in Outgoing. Its main process takes one like this:
//  1. it skips the file while "<name>.LOCK" exists beside it (another program's lock);
//  2. it reads the file until its size is stable;
//  3. it creates "<name>.LOCK" in its checked folder (exclusively);
//  4. it opens the file in Outgoing and copies it to "checked/<name>" (an open that finds nothing
//     removes that lock again, and nothing is sent);
//  5. it unlinks the file in Outgoing, then its lock in checked.
// The modem process then sends "checked/<name>" and moves it to Sent or Failed.
namespace OutgoingClaim {

// `name` still lies in the service's Outgoing folder as a regular file, nobody holds its lock
// there and the daemon has left no trace of it in its checked folder. A hint only (the daemon
// may begin the next moment); withdraw() alone decides.
bool isUntaken(const SmsService &service, const QString &name);

enum class Withdrawal {
    Withdrawn, // the file is gone, and the daemon never had it
    Taken,     // the daemon had begun (or another program holds the file): what it has goes out
    Failed,    // neither: the file could not be removed (see error)
};

// Removes `name` from the service's Outgoing folder unless the daemon has begun to take it.
Withdrawal withdraw(const SmsService &service, const QString &name, QString *error);

// Ends a withdrawal of `name` that was cut short (the program killed): our lock still stands in
// Outgoing, and holds the daemon off the file for good. The file goes if it is still there, the
// daemon's traces decide as in withdraw(), and the lock goes last.
Withdrawal finishWithdrawal(const SmsService &service, const QString &name, QString *error);

}
