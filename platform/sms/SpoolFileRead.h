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

struct File
{
    QByteArray head; // at most readLimit bytes, ending at a line end when the file goes on
    struct stat st;  // of the open file
};

// `name` in the folder open as `folderFd`, opened without following a link and without waiting,
// its type checked on the open file (the name may have been replaced since it was listed), read
// up to the limit; nullopt when it cannot be read so far.
std::optional<File> readAt(int folderFd, const char *name);

// The daemon writes a file into Sent or Failed under "<name>.LOCK" beside it: the lock first, then
// the file, the lock removed once the file is whole. So a file opened while its lock is missing
// and found without its lock afterwards was whole before we read it. nullopt while the lock
// stands, and as readAt(); `withHead` false: only its time is wanted, and nothing is read.
std::optional<File> readFinished(const QString &folder, const QString &name, bool withHead = true);

}
