/*
 * New content reaches the target only at commit, so a short write is cancelled with the old file
 * intact; underLock holds its lock until update has returned.
 */
#include "AtomicFile.h"

#include <QLockFile>
#include <QSaveFile>

bool AtomicFile::replace(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool AtomicFile::underLock(const QString &path, const std::function<bool()> &update, int waitMs)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(waitMs))
        return false;
    return update();
}
