#include "SpoolFileRead.h"

#include "FolderFd.h"
#include "SmstoolsFormat.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace SpoolFileRead {

qint64 modifiedMs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

QDateTime modifiedAt(const struct stat &st)
{
    return QDateTime::fromMSecsSinceEpoch(modifiedMs(st));
}

namespace {

// The regular file `name` in the folder, opened without following a link and without waiting;
// -1 for anything else.
int openRegular(int folderFd, const char *name, struct stat *st)
{
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Up to the limit, ending at a line end when the file goes on; false on a read error.
bool readHead(int fd, const struct stat &st, QByteArray *head)
{
    head->resize(readLimit);
    qint64 size = 0;
    while (size < readLimit) {
        const ssize_t got = ::read(fd, head->data() + size, size_t(readLimit - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        size += got;
    }
    const bool more = size == readLimit && st.st_size > size;
    head->truncate(size);
    // A line cut at the limit could read as another value ("Status: 6" of "Status: 64").
    if (more)
        head->truncate(head->lastIndexOf('\n') + 1);
    return true;
}

}

std::optional<File> readAt(int folderFd, const char *name)
{
    File file;
    const int fd = openRegular(folderFd, name, &file.st);
    if (fd < 0)
        return std::nullopt;
    const bool read = readHead(fd, file.st, &file.head);
    ::close(fd);
    return read ? std::optional<File>(std::move(file)) : std::nullopt;
}

std::optional<File> readFinished(const QString &folder, const QString &name, bool withHead)
{
    const FolderFd dir(folder);
    if (dir.fd() < 0)
        return std::nullopt;
    File file;
    const int fd = openRegular(dir.fd(), QFile::encodeName(name).constData(), &file.st);
    if (fd < 0)
        return std::nullopt;
    struct stat lock;
    const bool locked = ::fstatat(dir.fd(), QFile::encodeName(SmstoolsFormat::lockName(name)).constData(), &lock,
                                  AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
    // Times and size as the writer left them, not as first opened.
    const bool whole = !locked && ::fstat(fd, &file.st) == 0 && (!withHead || readHead(fd, file.st, &file.head));
    ::close(fd);
    return whole ? std::optional<File>(std::move(file)) : std::nullopt;
}

}
