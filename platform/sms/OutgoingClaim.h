#pragma once

#include <QString>

// Whether the daemon has taken a spool file from Outgoing, and taking one back that it has not.
// The daemon takes a file by creating "<name>.LOCK" beside it (exclusively) and then moving the
// file to its own queue; it leaves alone a file whose lock exists. Taking a file back holds the
// same lock, so the daemon and the watcher never both act on one file.
namespace OutgoingClaim {

// The daemon's lock file for `name`.
QString lockName(const QString &name);

// `name` still lies in `folder` as a regular file and the daemon has not begun to take it.
bool isUntaken(const QString &folder, const QString &name);

enum class Withdrawal {
    Withdrawn, // the file is gone, and the daemon never had it
    Taken,     // the daemon has it (locked or moved away): left as it is
    Failed,    // neither: the file could not be removed (see error)
};

// Removes `name` from `folder` unless the daemon has begun to take it.
Withdrawal withdraw(const QString &folder, const QString &name, QString *error);

}
