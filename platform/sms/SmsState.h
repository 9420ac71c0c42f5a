#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What the SMS component must remember across a restart, kept in SMS.state next to SMS.ini:
// the last message index handed out (never reused), the messages still waiting for their
// outcome, and the status report files already taken into account.
class SmsState
{
public:
    struct Pending
    {
        int index = 0;
        QString service;
        QString fileName;      // name of the spool file in Outgoing, Sent or Failed
        QString number;        // as written to the daemon
        QDateTime created;     // UTC
        int messageId = -1;    // the network's reference, known once the daemon has sent it
        QString reference;     // what the sender said the message belongs to; kept for it
        QDateTime keepUntil;   // UTC; set once the sender released the reference: forgotten then

        bool operator==(const Pending &o) const;
    };

    static QString fileName() { return QStringLiteral("SMS.state"); }

    // A missing file gives a fresh state with a new instance id; an unreadable or damaged one
    // fails, so that no index can be handed out twice.
    bool load(const QString &folder, QString *error);
    bool save();

    // Identifies this installation's files in a spool shared with others.
    QString instance() const { return m_instance; }
    int lastIndex() const { return m_lastIndex; }
    // Hands out the next index. Indices are reserved on disk in blocks before any of them is
    // used, so the counter costs one write per block, not one per message; a restart continues
    // after the reserved block, so no index is ever handed out twice. 0 when the reservation
    // cannot be written.
    int takeNextIndex();
    // Makes the next index larger than `index` (the caller knows indices in use elsewhere, e.g.
    // after this file was lost). False when the new counter cannot be written.
    bool skipBeyond(int index);
    static constexpr int ReservationBlock = 100;

    // The waiting list changes with every message; it is written within a second, at a poll or
    // at stop (saveIfChanged), not once per message.
    void markChanged() { m_changed = true; }
    bool saveIfChanged();

    QList<Pending> &pending() { return m_pending; }
    const QList<Pending> &pending() const { return m_pending; }
    // The waiting messages with these indices leave the list.
    void drop(const QSet<int> &indices)
    {
        m_pending.removeIf([&](const Pending &p) { return indices.contains(p.index); });
    }
    // Paths of status reports already taken into account, kept while the component still sees
    // them (see StatusReportFolder).
    QSet<QString> &usedReports() { return m_usedReports; }
    // References of messages that failed, kept until the sender releases the reference: a later
    // message of the same reference that is sent but never reported must not count as delivered.
    QSet<QString> &failedReferences() { return m_failedReferences; }
    const QSet<QString> &failedReferences() const { return m_failedReferences; }
    // An outcome taken off the waiting list (`pending` as it was, and the report that decided it,
    // if any) until its sender has heard of it: written as still waiting and its report as not yet
    // used, so that a write in between (the sender acting on an earlier outcome) leaves a crash
    // repeating it rather than losing it.
    void beginReporting(const Pending &pending, const QString &report);
    void endReporting(int index);

private:
    QString m_path;
    QString m_instance;
    int m_lastIndex = 0;   // last index handed out
    int m_reservedUpTo = 0; // last index reserved on disk
    bool m_changed = false;
    QList<Pending> m_pending;
    QSet<QString> m_usedReports;
    QSet<QString> m_failedReferences;
    struct Reporting
    {
        Pending pending;
        QString report;
    };
    QList<Reporting> m_reporting;
    // Each waiting message as last encoded: the file is rewritten whole at every message, and
    // only what changed is encoded again.
    struct Encoded
    {
        Pending pending;
        QByteArray json;
    };
    QHash<int, Encoded> m_encoded;
};
