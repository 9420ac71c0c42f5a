#pragma once

#include <QByteArray>
#include <QString>

// Putting a message into a spool folder that others (the daemon's group) may write to as well.
// Nothing is ever written through a name someone else placed there: the file is made under a
// hidden name nobody can foretell, exclusively and without following a link, and then given its
// final name without replacing anything that has it already.
namespace SpoolFileWrite {

// Writes `content` into `folder` as `name`; when that name is taken, as `name` + "-" + a random
// part. Returns the name used, empty on failure (`error` says why).
QString write(const QString &folder, const QString &name, const QByteArray &content, QString *error);

}
