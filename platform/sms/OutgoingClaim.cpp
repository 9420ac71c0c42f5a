#include "OutgoingClaim.h"

#include "FolderFd.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(int dirFd, const QByteArray &name)
{
    struct stat st;
    return ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}

namespace OutgoingClaim {

QString lockName(const QString &name)
{
    return name + QStringLiteral(".LOCK");
}

bool isUntaken(const QString &folder, const QString &name)
{
    const FolderFd dir(folder);
    if (dir.fd() < 0)
        return false;
    struct stat st;
    if (::fstatat(dir.fd(), QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    return !exists(dir.fd(), QFile::encodeName(lockName(name)));
}

Withdrawal withdraw(const QString &folder, const QString &name, QString *error)
{
    const FolderFd dir(folder);
    if (dir.fd() < 0) {
        *error = QStringLiteral("Cannot open ") + folder;
        return Withdrawal::Failed;
    }
    const QByteArray file = QFile::encodeName(name);
    const QByteArray lock = QFile::encodeName(lockName(name));
    if (!exists(dir.fd(), file))
        return Withdrawal::Taken;
    // The lock is ours only when we made it: an existing one (a link included) is the daemon's.
    const int fd = ::openat(dir.fd(), lock.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
    if (fd < 0) {
        if (errno == EEXIST)
            return Withdrawal::Taken;
        *error = QStringLiteral("Cannot lock ") + folder + u'/' + name;
        return Withdrawal::Failed;
    }
    ::close(fd);
    Withdrawal result = Withdrawal::Withdrawn;
    if (::unlinkat(dir.fd(), file.constData(), 0) != 0) {
        // Gone before we held the lock: the daemon moved it to its own queue.
        result = errno == ENOENT ? Withdrawal::Taken : Withdrawal::Failed;
        if (result == Withdrawal::Failed)
            *error = QStringLiteral("Cannot remove ") + folder + u'/' + name;
    }
    ::unlinkat(dir.fd(), lock.constData(), 0);
    return result;
}

}
