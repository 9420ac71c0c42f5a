#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

// A spool folder held open, so that every name in one operation is looked up in the same folder
// even when its path is replaced meanwhile. Held as a path only: looking names up, making and
// removing files need search permission on the folder, never read permission (the daemon's
// checked folder may grant us no more than that).
class FolderFd
{
public:
    explicit FolderFd(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~FolderFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderFd(const FolderFd &) = delete;
    FolderFd &operator=(const FolderFd &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};
