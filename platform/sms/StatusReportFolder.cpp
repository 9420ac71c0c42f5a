/*
 * Keeps an in-memory picture of the report folder, so that a repeated scan opens only files that
 * are new or have changed. Each scan has its own number: entries met again are stamped with it,
 * and those left with an older number are removed at the end. m_forgotUsed tells afterwards
 * whether an entry marked as used was replaced or removed.
 */
#include "StatusReportFolder.h"

#include "SmstoolsFormat.h"
#include "SpoolFileRead.h"

#include <QDir>
#include <QFile>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

qint64 modifiedNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Size, time and inode together: a file replaced by another of equal size and time still differs
// by its inode.
bool sameFile(const StatusReportFolder::Entry &e, const struct stat &st)
{
    return e.size == st.st_size && e.modifiedNs == modifiedNs(st) && e.inode == quint64(st.st_ino);
}

}

QString StatusReportFolder::filePath(const QByteArray &name) const
{
    return QDir(m_path).filePath(QFile::decodeName(name));
}

// When the folder cannot be opened, false is returned before the entries are touched, so a passing
// failure forgets nothing.
bool StatusReportFolder::scan(qint64 notBeforeMs, const std::function<bool(const QString &path)> &wasUsed)
{
    m_forgotUsed = false;
    DIR *dir = ::opendir(QFile::encodeName(m_path).constData());
    if (!dir)
        return false;
    const int dirFd = ::dirfd(dir);
    ++m_scan;
    while (const dirent *de = ::readdir(dir)) {
        // Names with a dot are the daemon's files in the making (and "." and "..").
        if (de->d_name[0] == '.')
            continue;
        // Some file systems report no type in the listing, so DT_UNKNOWN goes on to the fstatat()
        // check.
        if (de->d_type != DT_REG && de->d_type != DT_UNKNOWN)
            continue;
        struct stat st;
        if (::fstatat(dirFd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A known file that falls before the limit is not stamped either, so the sweep below
        // removes its entry.
        if (SpoolFileRead::modifiedMs(st) < notBeforeMs)
            continue;
        // Borrows the listing's buffer just for the lookup, which saves an allocation for each
        // unchanged file.
        const QByteArray key = QByteArray::fromRawData(de->d_name, qsizetype(std::strlen(de->d_name)));
        const auto known = m_entries.find(key);
        if (known != m_entries.end() && sameFile(*known, st)) {
            known->lastScan = m_scan;
            continue;
        }
        const QByteArray name(key.constData(), key.size()); // a copy that outlives the listing
        const std::optional<SpoolFileRead::File> file = SpoolFileRead::readAt(dirFd, de->d_name);
        if (!file)
            continue;
        Entry entry;
        // Taken from the opened file, not from the earlier fstatat(), so the entry describes the
        // file whose content was read.
        entry.size = file->st.st_size;
        entry.modifiedNs = modifiedNs(file->st);
        entry.inode = quint64(file->st.st_ino);
        entry.lastScan = m_scan;
        // A file that is no report is remembered too, with isReport unset, so it is not read again
        // at every scan.
        if (const auto report = SmstoolsFormat::parseStatusReport(file->head)) {
            entry.isReport = true;
            entry.messageId = report->messageId;
            entry.status = report->status;
            entry.from = SmstoolsFormat::internationalNumber(report->from);
        }
        // A file rewritten under a known name is another report; one first seen may have been
        // used before a restart.
        m_forgotUsed = m_forgotUsed || (known != m_entries.end() && known->used);
        entry.used = known == m_entries.end() && entry.isReport && wasUsed(filePath(name));
        m_entries.insert(name, entry);
    }
    ::closedir(dir);

    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->lastScan == m_scan) {
            ++it;
            continue;
        }
        m_forgotUsed = m_forgotUsed || it->used;
        it = m_entries.erase(it);
    }
    return true;
}
