#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

// What the SMS component knows of the files in one folder of status reports. The daemon leaves
// its reports there for good, so the folder only grows; a scan costs about a listing of it:
// a file is read once and not again while its name, size, time and inode stay the same, and
// files older than a given time (they can belong to no message waiting now) are not opened
// at all. Names no longer listed, and files that fell behind that time, are forgotten.
class StatusReportFolder
{
public:
    struct Entry
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        quint64 lastScan = 0;
        bool isReport = false;  // a well-formed status report; the fields below hold its content
        bool used = false;      // it decided a message's outcome, or told it is still underway
        int messageId = -1;
        int status = -1;
        QString from;           // international digits, empty when the report names none

        qint64 modifiedMs() const { return modifiedNs / 1000000; }
    };

    explicit StatusReportFolder(const QString &path = QString()) : m_path(path) {}

    QString filePath(const QByteArray &name) const;

    // Lists the folder. A regular file modified at or after `notBeforeMs` that is new or changed
    // since the last scan is read; `wasUsed(path)` tells whether a file first seen was used
    // before a restart. False (and nothing changed) when the folder cannot be listed.
    bool scan(qint64 notBeforeMs, const std::function<bool(const QString &path)> &wasUsed);
    // Whether the last scan forgot a file that had been used.
    bool forgotUsed() const { return m_forgotUsed; }

    QHash<QByteArray, Entry> &entries() { return m_entries; }
    const QHash<QByteArray, Entry> &entries() const { return m_entries; }

private:
    QString m_path;
    QHash<QByteArray, Entry> m_entries;
    quint64 m_scan = 0;
    bool m_forgotUsed = false;
};
