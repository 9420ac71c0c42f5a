#pragma once

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

// Which files in some folders are opened, by anyone, as the kernel reports it (inotify): the
// component is watched from outside, with no hook of its own. The kernel's queue holds 16,384
// events by default, so a test opens fewer between two takes.
class OpenedFiles
{
public:
    explicit OpenedFiles(const QStringList &folders)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString &folder : folders)
            m_ok = m_ok && m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN) >= 0;
    }
    ~OpenedFiles()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenedFiles(const OpenedFiles &) = delete;
    OpenedFiles &operator=(const OpenedFiles &) = delete;

    bool isValid() const { return m_ok; }
    bool overflowed() const { return m_overflow; }

    // The names of the files opened since the last take (folders themselves not counted).
    QSet<QString> take()
    {
        QSet<QString> names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                m_overflow = m_overflow || (event->mask & IN_Q_OVERFLOW);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    names.insert(QFile::decodeName(QByteArray(event->name)));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
    bool m_ok = true;
    bool m_overflow = false;
};
