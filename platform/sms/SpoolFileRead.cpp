#include "SpoolFileRead.h"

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

std::optional<QDateTime> regularFileModified(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return modifiedAt(st);
}

std::optional<File> readAt(int folderFd, const char *name)
{
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    File file;
    if (::fstat(fd, &file.st) != 0 || !S_ISREG(file.st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    file.head.resize(readLimit);
    qint64 size = 0;
    while (size < readLimit) {
        const ssize_t got = ::read(fd, file.head.data() + size, size_t(readLimit - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += got;
    }
    const bool more = size == readLimit && file.st.st_size > size;
    ::close(fd);
    file.head.truncate(size);
    // A line cut at the limit could read as another value ("Status: 6" of "Status: 64").
    if (more)
        file.head.truncate(file.head.lastIndexOf('\n') + 1);
    return file;
}

std::optional<File> read(const QString &path)
{
    return readAt(AT_FDCWD, QFile::encodeName(path).constData());
}

}
