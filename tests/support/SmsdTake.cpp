/*
 * Plays the taking of a file from outgoing into checked, stopping wherever a test asks. to()
 * drives next(), which acts on the step last finished and advances only on success; once the file
 * is given up, later calls return false at once. The open descriptor is the state that carries
 * over from one step to the next.
 */
#include "SmsdTake.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray pathOf(const QString &folder, const QString &name)
{
    return QFile::encodeName(QDir(folder).filePath(name));
}

bool copyAll(int from, int to)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0)
            return false;
        // A partial write ends the copy as failed.
        if (::write(to, buffer, size_t(n)) != n)
            return false;
    }
}

}

SmsdTake::SmsdTake(const QString &outgoing, const QString &checked, const QString &name)
    : m_outgoing(outgoing)
    , m_checked(checked)
    , m_name(name)
{
}

SmsdTake::~SmsdTake()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SmsdTake::to(Step step)
{
    while (!m_gaveUp && m_step < step) {
        if (!next())
            m_gaveUp = true;
    }
    return !m_gaveUp;
}

bool SmsdTake::next()
{
    const QString lock = m_name + QStringLiteral(".LOCK");
    struct stat st;
    switch (m_step) {
    case NotBegun:
        // A stat() that succeeds means the lock exists, so the file is left alone.
        if (::stat(pathOf(m_outgoing, lock).constData(), &st) == 0)
            return false;
        break;
    case LookedForLock: {
        QFile file(QDir(m_outgoing).filePath(m_name));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        file.readAll();
        break;
    }
    case Read: {
        // O_EXCL makes this fail when the lock is already there, so two takers cannot both hold
        // it.
        const int fd = ::open(pathOf(m_checked, lock).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray owner = QByteArray::number(::getpid()) + " smsd\n";
        const bool written = ::write(fd, owner.constData(), size_t(owner.size())) == owner.size();
        ::close(fd);
        if (!written)
            return false;
        break;
    }
    case LockedChecked:
        m_fd = ::open(pathOf(m_outgoing, m_name).constData(), O_RDONLY | O_CLOEXEC);
        // The file can vanish between the read and this open. The lock made one step earlier is
        // then removed again, so that it does not block the name.
        if (m_fd < 0) {
            ::unlink(pathOf(m_checked, lock).constData());
            return false;
        }
        break;
    case Opened: {
        const int to = ::open(pathOf(m_checked, m_name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The copy reads from the descriptor, so it still gets the content if the name in outgoing
        // was unlinked after the open.
        const bool copied = to >= 0 && copyAll(m_fd, to);
        if (to >= 0)
            ::close(to);
        ::close(m_fd);
        m_fd = -1;
        if (!copied)
            return false;
        break;
    }
    case Copied:
        // ENOENT is accepted because the copy is already complete. The lock goes last, so the name
        // in checked stays locked until outgoing is cleared.
        if (::unlink(pathOf(m_outgoing, m_name).constData()) != 0 && errno != ENOENT)
            return false;
        ::unlink(pathOf(m_checked, lock).constData());
        break;
    case Done:
        return false;
    }
    m_step = Step(m_step + 1);
    return true;
}
