#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

#include <sys/stat.h>

// Reading what the daemon (or anyone in its group) left in the spool folders. Only regular files
// count: a link, a FIFO, a device or a folder is skipped and left where it is, since reading it
// could grow the watcher without end or block it for good.
namespace SpoolFileRead {

// What is read of one file. The headers and a status report's lines come first, so a larger file
// is read this far and no further.
constexpr qint64 readLimit = 64 * 1024;

qint64 modifiedMs(const struct stat &st);
QDateTime modifiedAt(const struct stat &st);

// The time of a regular file at `path` (a link is not followed); nullopt for anything else.
std::optional<QDateTime> regularFileModified(const QString &path);

struct File
{
    QByteArray head; // at most readLimit bytes, ending at a line end when the file goes on
    struct stat st;  // of the open file
};

// `name` in the folder open as `folderFd` (AT_FDCWD: a path), opened without following a link and
// without waiting, its type checked on the open file (the name may have been replaced since it
// was listed), read up to the limit.
std::optional<File> readAt(int folderFd, const char *name);
std::optional<File> read(const QString &path);

}
