#include "SpoolFileWrite.h"

#include "FolderFd.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Random names collide by chance only; a folder that refuses this many is not usable.
constexpr int maxAttempts = 64;

QString randomPart(int hexDigits)
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0').right(hexDigits);
}

bool writeAll(int fd, const QByteArray &content)
{
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Gives the file `from` the name `to` unless `to` exists in any form (a link included); errno
// EEXIST then. Where the file system cannot rename without replacing, a hard link does the same.
bool renameNoReplace(int dirFd, const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(dirFd, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::linkat(dirFd, from.constData(), dirFd, to.constData(), 0) != 0)
        return false;
    ::unlinkat(dirFd, from.constData(), 0);
    return true;
}

}

namespace SpoolFileWrite {

QString write(const QString &folder, const QString &name, const QByteArray &content, QString *error)
{
    const FolderFd dir(folder);
    if (dir.fd() < 0) {
        *error = QStringLiteral("Cannot open ") + folder;
        return QString();
    }
    // The daemon skips names beginning with a dot, so it never sees a half-written file.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < maxAttempts; ++attempt) {
        temporary = QFile::encodeName(u'.' + name + u'-' + randomPart(16) + QStringLiteral(".tmp"));
        fd = ::openat(dir.fd(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *error = QStringLiteral("Cannot create a spool file in ") + folder;
        return QString();
    }
    // No fsync: a spool file lost in a power cut only means no report for it, and the dispatch
    // queues the SMS again; a sync per message would cost more than the rest of the dispatch.
    const bool written = writeAll(fd, content);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlinkat(dir.fd(), temporary.constData(), 0);
        *error = QStringLiteral("Cannot write a spool file in ") + folder;
        return QString();
    }
    QString final = name;
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        if (renameNoReplace(dir.fd(), temporary, QFile::encodeName(final)))
            return final;
        if (errno != EEXIST)
            break;
        final = name + u'-' + randomPart(8);
    }
    ::unlinkat(dir.fd(), temporary.constData(), 0);
    *error = QStringLiteral("Cannot name the spool file ") + folder + u'/' + name;
    return QString();
}

}
