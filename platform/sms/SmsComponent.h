#pragma once

#include "SmsSettings.h"
#include "SmsState.h"
#include "StatusReportFolder.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>

// Outcome codes of messageSent().
namespace SmsStatus {
constexpr int Sent = 1;               // the network confirmed delivery
constexpr int FailedAttempt = 2;      // the daemon or the network gave up on this message
constexpr int SentWithoutReport = 3;  // the daemon sent it; no status report was asked for
}

// The SMS component: queues messages with the services of SMS.ini and reports the outcome of
// each once, as messageSent(). Settings and counter live in the folder given to start().
//
// Service type "smstools": one spool file per message, written under a hidden temporary name
// and renamed into the service's Outgoing folder. The component then polls the Sent and Failed
// folders and the status reports. Outcomes found while the program was not running are
// reported after the next start().
class SmsComponent : public QObject
{
    Q_OBJECT

public:
    explicit SmsComponent(QObject *parent = nullptr);
    ~SmsComponent() override;

    // Reads SMS.ini and the counter; false (see lastError()) when the counter is unreadable.
    // The first poll runs from the event loop right after.
    bool start(const QString &settingsFolder);
    void stop();
    bool isStarted() const { return m_started; }
    // Indices up to `index` are taken elsewhere (the event log still refers to them): the next
    // message gets a larger one. Guards against a lost SMS.state restarting the counter, which
    // would let a new message's report confirm old events.
    bool skipIndicesUpTo(int index);
    QString lastError() const { return m_lastError; }
    // Why SMS will fail although the component started (SmsSettings::problems of SMS.ini as
    // start() found it); empty when all is well.
    QStringList startProblems() const { return m_settings.problems(); }

    // The services offered for staff, in list order (0-based).
    int serviceCount() const { return m_settings.serviceCount(); }
    QString serviceName(int index) const { return m_settings.serviceName(index); }

    // Queues one message; returns its index (> 0), or 0 when refused: not started, unknown
    // service or type, a number without digits, an Outgoing folder that is missing or not
    // writable, or a failed write. `reserved` and `flags` are accepted and ignored; `queuedAt`
    // defaults to now.
    int messageCreate(const QString &service, const QString &text, const QString &number,
                      const QString &reserved = QString(), const QDateTime &queuedAt = QDateTime(),
                      qint16 flags = 0);

    // Ties a waiting message to what the sender means by it (the watcher: its event). Kept with
    // the message in SMS.state, written at once, so it outlives a crash; false when the index no
    // longer waits.
    bool setReference(int index, const QString &reference);
    // Every waiting message's reference, by index; messages without one are left out.
    QHash<int, QString> pendingReferences() const;
    // True once the daemon has sent the waiting message (its file lies in Sent), whether or not a
    // status report has come yet; false while it waits in Outgoing, after it failed, and for an
    // index no longer waiting (its outcome was reported).
    bool isSent(int index) const;
    // True while the waiting message's spool file still lies in Outgoing, nobody holds its lock
    // there and the daemon has left no trace of it in its checked folder.
    bool isUntaken(int index) const;
    // True when a message queued now for this service and number would go where the waiting
    // message goes.
    bool sameRecipient(int index, const QString &service, const QString &number) const;
    // Takes the waiting message back from Outgoing unless the daemon has begun to take it (judged
    // by its traces in its checked folder, after the file left Outgoing); true when it is gone and
    // the daemon never had it: it no longer waits, and no outcome will come for it.
    bool withdraw(int index);
    // True while the message waits for its outcome.
    bool isWaiting(int index) const { return waiting(index) != nullptr; }
    // True when a message with this reference failed since the reference was last released.
    bool anyFailed(const QString &reference) const;
    // Every reference with a failure remembered.
    QStringList failedReferences() const;
    // The sender is done with the reference: its messages still lying untaken in Outgoing are
    // withdrawn and its failures forgotten. Of the messages the daemon took, the latest
    // KeptAfterRelease it has sent (isSent) and the latest KeptAfterRelease still on their way
    // keep waiting for their outcome, for KeepAfterReleaseSecs from the first release; the others
    // are forgotten at once. Of all kept messages at most KeptMost wait, those released first are
    // forgotten first. So what waits does not grow with what was sent. Each message that no longer
    // waits (withdrawn or forgotten) is announced by messageForgotten().
    void release(const QString &reference);
    static constexpr int KeptAfterRelease = 3;
    static constexpr qint64 KeepAfterReleaseSecs = 24 * 3600;
    static constexpr int KeptMost = 1000;

    // Where the component takes "now" from (queuing times, how long kept messages wait); the
    // system clock unless a test or benchmark sets its own. An empty function: the system clock.
    void setClock(std::function<QDateTime()> now);

    // Looks for outcomes now; also run by the timer while started.
    void poll();
    void setPollInterval(int milliseconds);
    int pollInterval() const { return m_timer.interval(); }
    // How many files of the reports folders the component keeps in mind (for diagnostics): those
    // listed at the last poll that are not older than the messages waiting there.
    qsizetype reportFilesKnown() const;

signals:
    // index: as returned by messageCreate(); status: SmsStatus; error: the network's status
    // number of a report, else 0; attempts: 1; duration: seconds from queuing to the outcome;
    // transmission: when the outcome was recorded by the daemon.
    void messageSent(int index, int status, int error, int attempts, int duration, const QDateTime &transmission);
    // A message of a released reference no longer waits (withdrawn, past its time, or more were
    // kept than allowed): no outcome will be reported for it.
    void messageForgotten(int index);

private:
    struct Outcome
    {
        int index;
        int status;
        int error;
        int duration;
        QDateTime transmission;
        QString report = {}; // the status report that decided it
    };

    void scheduleSave();
    void saveNow();
    void collectFolderOutcomes(QList<Outcome> &outcomes, bool &changed);
    void collectReportOutcomes(QList<Outcome> &outcomes, bool &changed);
    const SmsState::Pending *waiting(int index) const;
    QDateTime now() const;
    // Ends the withdrawals a killed run of this program left half done: their locks in Outgoing
    // hold the daemon off those files for good.
    void finishCutWithdrawals();
    // Forgets the kept messages whose time is over, and the earliest released beyond KeptMost.
    void forgetKept();

    QString m_folder;
    SmsSettings m_settings;
    SmsState m_state;
    std::map<QString, StatusReportFolder> m_reportFolders; // by path, the folders being waited on
    QTimer m_timer;
    QTimer m_saveTimer;
    std::function<QDateTime()> m_clock;
    QString m_lastError;
    bool m_started = false;
    bool m_polling = false;
};
