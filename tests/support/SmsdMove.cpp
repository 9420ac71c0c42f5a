/*
 * Plays the move of a message file one system call or so at a time. to() repeats next() until the
 * wanted step is reached, and the first failure is final. Each case label names the step already
 * done, and its code performs the one after it.
 */
#include "SmsdMove.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray pathOf(const QString &folder, const QString &name)
{
    return QFile::encodeName(QDir(folder).filePath(name));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // A short write counts as a failure and is not continued.
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

}

SmsdMove::SmsdMove(const QString &checked, const QString &to, const QString &name, const QByteArray &addedHeaders)
    : m_checked(checked)
    , m_to(to)
    , m_name(name)
{
    // The content is read once, here, so later changes to the checked file do not reach the copy.
    QFile file(QDir(checked).filePath(name));
    if (file.open(QIODevice::ReadOnly))
        m_content = addedHeaders + file.readAll();
    else
        m_failed = true;
}

SmsdMove::~SmsdMove()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SmsdMove::to(Step step)
{
    // From NotBegun, to(Opened) runs two cases and leaves an empty target beside its lock. Asking
    // for an earlier step does nothing.
    while (!m_failed && m_step < step) {
        if (!next())
            m_failed = true;
    }
    return !m_failed;
}

bool SmsdMove::next()
{
    const QString lock = m_name + QStringLiteral(".LOCK");
    // An odd size puts the extra byte in the second half: 5 bytes are written as 2 and 3.
    const qsizetype half = m_content.size() / 2;
    switch (m_step) {
    case NotBegun: {
        const int fd = ::open(pathOf(m_to, lock).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
        break;
    }
    case Locked:
        m_fd = ::open(pathOf(m_to, m_name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (m_fd < 0)
            return false;
        break;
    case Opened:
        if (!writeAll(m_fd, m_content.left(half)))
            return false;
        break;
    case HalfWritten:
        if (!writeAll(m_fd, m_content.mid(half)))
            return false;
        break;
    case Written:
        ::close(m_fd);
        // Keeps the destructor from closing the descriptor a second time.
        m_fd = -1;
        if (::unlink(pathOf(m_to, lock).constData()) != 0)
            return false;
        break;
    case Unlocked:
        if (::unlink(pathOf(m_checked, m_name).constData()) != 0)
            return false;
        break;
    case Done:
        return false;
    }
    m_step = Step(m_step + 1);
    return true;
}
