#include "SmsComponent.h"

#include "OutgoingClaim.h"
#include "SmstoolsFormat.h"
#include "SpoolFileRead.h"
#include "SpoolFileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

constexpr int defaultPollMs = 5000;
// The waiting list is written at most this long after a message, once for all that came since.
constexpr int pendingSaveDelayMs = 1000;
// Reports older than the message (with a little slack for file time stamps) belong to another.
constexpr qint64 reportSlackMs = 2000;
// Report files older than the oldest waiting message by more than this are not even opened.
// Wider than the slack above, so a skipped file is always one the match would refuse: coarse
// file time stamps, a file system with its own clock and a clock set back a little are covered.
constexpr qint64 reportSkipMarginMs = 60 * 1000;
static_assert(reportSkipMarginMs >= reportSlackMs);

std::optional<QDateTime> finishedFileModified(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return std::nullopt;
    const std::optional<SpoolFileRead::File> file = SpoolFileRead::readFinished(folder, name, false);
    return file ? std::optional<QDateTime>(SpoolFileRead::modifiedAt(file->st)) : std::nullopt;
}

int secondsBetween(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    return int(qMax<qint64>(0, from.secsTo(to)));
}

bool isSmstools(const SmsService &s)
{
    return s.type.compare(SmsSettings::serviceTypeSmstools(), Qt::CaseInsensitive) == 0;
}

bool awaitsReports(const SmsService &s)
{
    return s.report && !s.reports.isEmpty();
}

}

SmsComponent::SmsComponent(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(defaultPollMs);
    connect(&m_timer, &QTimer::timeout, this, &SmsComponent::poll);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(pendingSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        if (m_started)
            m_state.saveIfChanged();
    });
}

SmsComponent::~SmsComponent()
{
    stop();
}

bool SmsComponent::start(const QString &settingsFolder)
{
    stop();
    m_lastError.clear();
    m_folder = settingsFolder;
    if (!QFileInfo(settingsFolder).isDir()) {
        m_lastError = QStringLiteral("SMS settings folder missing: ") + settingsFolder;
        return false;
    }
    if (!m_settings.load(settingsFolder)) {
        m_lastError = QStringLiteral("Cannot read ") + SmsSettings::pathIn(settingsFolder);
        return false;
    }
    if (!m_state.load(settingsFolder, &m_lastError))
        return false;
    if (!m_state.save()) {
        m_lastError = QStringLiteral("Cannot write the message counter in ") + settingsFolder;
        return false;
    }
    finishCutWithdrawals();
    m_started = true;
    m_timer.start();
    QTimer::singleShot(0, this, &SmsComponent::poll);
    return true;
}

void SmsComponent::finishCutWithdrawals()
{
    // Only names this program's messages go out under ("sentivo-<instance>-<index>", maybe with a
    // random tail): the locks of other programs sharing the spool are theirs to keep.
    const QRegularExpression ours(QStringLiteral("^(sentivo-") + QRegularExpression::escape(m_state.instance())
                                  + QStringLiteral("-[0-9]+(?:-[0-9a-f]+)?)")
                                  + QRegularExpression::escape(SmstoolsFormat::lockName(QString())) + u'$');
    QSet<QString> seen;
    QSet<int> withdrawn;
    for (int i = 0; i < m_settings.serviceCount(); ++i) {
        const SmsService *svc = m_settings.service(m_settings.serviceName(i));
        if (!svc || !isSmstools(*svc) || svc->outgoing.isEmpty() || seen.contains(svc->outgoing))
            continue;
        seen.insert(svc->outgoing);
        const QStringList locks = QDir(svc->outgoing).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &lock : locks) {
            const QRegularExpressionMatch match = ours.match(lock);
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(1);
            QString error;
            if (OutgoingClaim::finishWithdrawal(*svc, name, &error) != OutgoingClaim::Withdrawal::Withdrawn)
                continue;
            for (const SmsState::Pending &p : std::as_const(m_state.pending())) {
                const SmsService *of = m_settings.service(p.service);
                if (p.fileName == name && of && of->outgoing == svc->outgoing)
                    withdrawn.insert(p.index);
            }
        }
    }
    if (withdrawn.isEmpty())
        return;
    m_state.drop(withdrawn);
    m_state.markChanged();
    saveNow();
}

void SmsComponent::stop()
{
    m_timer.stop();
    m_saveTimer.stop();
    if (m_started)
        m_state.saveIfChanged();
    m_started = false;
}

bool SmsComponent::skipIndicesUpTo(int index)
{
    return m_started && m_state.skipBeyond(index);
}

void SmsComponent::setPollInterval(int milliseconds)
{
    m_timer.setInterval(qMax(100, milliseconds));
}

int SmsComponent::messageCreate(const QString &service, const QString &text, const QString &number,
                                const QString &reserved, const QDateTime &queuedAt, qint16 flags)
{
    Q_UNUSED(reserved)
    Q_UNUSED(flags)
    if (!m_started) {
        m_lastError = QStringLiteral("SMS component not started");
        return 0;
    }
    const SmsService *svc = m_settings.service(service);
    if (!svc || !isSmstools(*svc)) {
        m_lastError = QStringLiteral("Unknown SMS service: ") + service;
        return 0;
    }
    const QString to = SmstoolsFormat::internationalNumber(number, svc->countryCode);
    if (to.isEmpty()) {
        m_lastError = QStringLiteral("No telephone number: ") + number;
        return 0;
    }
    const QFileInfo outgoing(svc->outgoing);
    if (svc->outgoing.isEmpty() || !outgoing.isDir() || !outgoing.isWritable()) {
        m_lastError = QStringLiteral("Outgoing folder missing or not writable: ") + svc->outgoing;
        return 0;
    }

    // The counter is on disk before the index is used anywhere.
    const int index = m_state.takeNextIndex();
    if (index == 0) {
        m_lastError = QStringLiteral("Cannot write the message counter in ") + m_folder;
        return 0;
    }
    SmsState::Pending pending;
    pending.index = index;
    pending.service = svc->name;
    pending.fileName = QStringLiteral("sentivo-") + m_state.instance() + u'-' + QString::number(index);
    pending.number = to;
    pending.created = (queuedAt.isValid() ? queuedAt : now()).toUTC();
    // The name tells our files apart in a spool shared with others; when someone has taken it,
    // the message goes out under another, which the waiting list keeps.
    pending.fileName = SpoolFileWrite::write(svc->outgoing, pending.fileName,
                                             SmstoolsFormat::composeMessage(to, text, svc->report), &m_lastError);
    if (pending.fileName.isEmpty())
        return 0;
    m_state.pending().append(pending);
    m_state.markChanged();
    scheduleSave();
    return index;
}

bool SmsComponent::setReference(int index, const QString &reference)
{
    for (SmsState::Pending &p : m_state.pending()) {
        if (p.index != index)
            continue;
        if (p.reference != reference) {
            p.reference = reference;
            m_state.markChanged();
            saveNow();
        }
        return true;
    }
    return false;
}

QHash<int, QString> SmsComponent::pendingReferences() const
{
    QHash<int, QString> references;
    for (const SmsState::Pending &p : m_state.pending()) {
        if (!p.reference.isEmpty())
            references.insert(p.index, p.reference);
    }
    return references;
}

const SmsState::Pending *SmsComponent::waiting(int index) const
{
    for (const SmsState::Pending &p : m_state.pending()) {
        if (p.index == index)
            return &p;
    }
    return nullptr;
}

bool SmsComponent::isSent(int index) const
{
    const SmsState::Pending *p = waiting(index);
    if (!p)
        return false;
    if (p->messageId >= 0)
        return true;
    // Sent since the last poll: looked up by its own name, as the poll does.
    const SmsService *svc = m_settings.service(p->service);
    return svc && finishedFileModified(svc->sent, p->fileName).has_value();
}

bool SmsComponent::isUntaken(int index) const
{
    const SmsState::Pending *p = waiting(index);
    const SmsService *svc = p ? m_settings.service(p->service) : nullptr;
    return svc && OutgoingClaim::isUntaken(*svc, p->fileName);
}

bool SmsComponent::sameRecipient(int index, const QString &service, const QString &number) const
{
    const SmsState::Pending *p = waiting(index);
    const SmsService *svc = m_settings.service(service);
    return p && svc && svc->name == p->service
        && SmstoolsFormat::internationalNumber(number, svc->countryCode) == p->number;
}

bool SmsComponent::withdraw(int index)
{
    const SmsState::Pending *p = waiting(index);
    const SmsService *svc = p ? m_settings.service(p->service) : nullptr;
    if (!svc)
        return false;
    if (OutgoingClaim::withdraw(*svc, p->fileName, &m_lastError) != OutgoingClaim::Withdrawal::Withdrawn)
        return false;
    m_state.drop({index});
    m_state.markChanged();
    saveNow();
    return true;
}

bool SmsComponent::anyFailed(const QString &reference) const
{
    return m_state.failedReferences().contains(reference);
}

QStringList SmsComponent::failedReferences() const
{
    return QStringList(m_state.failedReferences().cbegin(), m_state.failedReferences().cend());
}

void SmsComponent::release(const QString &reference)
{
    if (reference.isEmpty())
        return;
    // withdraw() leaves waiting what the daemon had begun to take.
    QList<int> ofReference;
    for (const SmsState::Pending &p : std::as_const(m_state.pending())) {
        if (p.reference == reference)
            ofReference << p.index;
    }
    QList<int> gone; // withdrawn, then forgotten
    QList<int> sent;
    QList<int> onTheirWay;
    for (const int index : std::as_const(ofReference)) {
        if (withdraw(index))
            gone << index;
        else
            (isSent(index) ? sent : onTheirWay) << index;
    }
    bool changed = m_state.failedReferences().remove(reference);
    // The latest are the likeliest to be reported still. The sent ones are kept apart: one of
    // them may be what made the sender count the reference as sent, and its failure must still
    // come. The wait runs from the first release; a later one (a failure after the end) does not
    // lengthen it.
    QSet<int> forgotten;
    for (QList<int> *kind : {&sent, &onTheirWay}) {
        std::sort(kind->begin(), kind->end(), std::greater<int>());
        for (qsizetype i = KeptAfterRelease; i < kind->size(); ++i)
            forgotten.insert(kind->at(i));
    }
    const QDateTime until = now().toUTC().addSecs(KeepAfterReleaseSecs);
    for (SmsState::Pending &p : m_state.pending()) {
        if (p.reference == reference && !forgotten.contains(p.index) && !p.keepUntil.isValid()) {
            p.keepUntil = until;
            changed = true;
        }
    }
    m_state.drop(forgotten);
    if (changed || !forgotten.isEmpty()) {
        m_state.markChanged();
        saveNow();
    }
    for (const int index : std::as_const(ofReference)) {
        if (forgotten.contains(index))
            gone << index;
    }
    for (const int index : std::as_const(gone))
        emit messageForgotten(index);
    forgetKept();
}

void SmsComponent::setClock(std::function<QDateTime()> now)
{
    m_clock = std::move(now);
}

QDateTime SmsComponent::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void SmsComponent::forgetKept()
{
    const QDateTime current = now();
    QList<std::pair<QDateTime, int>> kept;
    QList<int> forgotten;
    for (const SmsState::Pending &p : std::as_const(m_state.pending())) {
        if (!p.keepUntil.isValid())
            continue;
        if (p.keepUntil <= current)
            forgotten << p.index;
        else
            kept.append({p.keepUntil, p.index});
    }
    if (kept.size() > KeptMost) {
        std::sort(kept.begin(), kept.end());
        for (qsizetype i = 0; i < kept.size() - KeptMost; ++i)
            forgotten << kept.at(i).second;
    }
    if (forgotten.isEmpty())
        return;
    m_state.drop(QSet<int>(forgotten.cbegin(), forgotten.cend()));
    m_state.markChanged();
    saveNow();
    for (const int index : std::as_const(forgotten))
        emit messageForgotten(index);
}

void SmsComponent::saveNow()
{
    // What the sender relies on after a crash (which event a message belongs to, that a
    // withdrawn one waits no more) is on disk before it acts on it; a failed write is tried again
    // with the next save.
    if (!m_state.save())
        scheduleSave();
}

void SmsComponent::scheduleSave()
{
    // Within a second of the message, however many follow it: an error dialog answered "Exit
    // Application" ends the program without stop(), and its reports must not be lost with it.
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

void SmsComponent::poll()
{
    if (!m_started || m_polling)
        return;
    m_polling = true;
    forgetKept();
    QList<Outcome> outcomes;
    bool changed = false;
    collectFolderOutcomes(outcomes, changed);
    collectReportOutcomes(outcomes, changed);

    // Off the list before anyone hears of it, so a handler that runs the event loop cannot
    // see the same outcome twice; SMS.state lists each as waiting until its handler returned.
    for (const Outcome &o : std::as_const(outcomes)) {
        const SmsState::Pending *p = waiting(o.index);
        if (!p)
            continue;
        if (o.status == SmsStatus::FailedAttempt && !p->reference.isEmpty())
            m_state.failedReferences().insert(p->reference);
        m_state.beginReporting(*p, o.report);
        m_state.drop({o.index});
    }
    m_polling = false;
    for (const Outcome &o : std::as_const(outcomes)) {
        emit messageSent(o.index, o.status, o.error, 1, o.duration, o.transmission);
        m_state.endReporting(o.index);
    }
    // Saved after the reports went out: a crash in between repeats them, never loses them.
    if (changed || !outcomes.isEmpty())
        m_state.markChanged();
    m_state.saveIfChanged();
}

void SmsComponent::collectFolderOutcomes(QList<Outcome> &outcomes, bool &changed)
{
    for (SmsState::Pending &p : m_state.pending()) {
        const SmsService *svc = m_settings.service(p.service);
        // Once in Sent with the network's reference, only a status report can tell more.
        if (!svc || p.messageId >= 0)
            continue;
        if (const auto failed = finishedFileModified(svc->failed, p.fileName)) {
            outcomes.append({p.index, SmsStatus::FailedAttempt, 0, secondsBetween(p.created, *failed), *failed});
            continue;
        }
        if (svc->sent.isEmpty())
            continue;
        if (!awaitsReports(*svc)) {
            if (const auto sent = finishedFileModified(svc->sent, p.fileName))
                outcomes.append({p.index, SmsStatus::SentWithoutReport, 0, secondsBetween(p.created, *sent), *sent});
            continue;
        }
        const std::optional<SpoolFileRead::File> sent = SpoolFileRead::readFinished(svc->sent, p.fileName);
        if (!sent)
            continue;
        const QDateTime sentAt = SpoolFileRead::modifiedAt(sent->st);
        const Outcome sentOutcome{p.index, SmsStatus::SentWithoutReport, 0, secondsBetween(p.created, sentAt), sentAt};
        // The daemon writes its headers first: without them the file is not what it wrote.
        const std::optional<SmstoolsFormat::File> file = SmstoolsFormat::parseFile(sent->head);
        if (!file)
            continue;
        bool ok = false;
        const int messageId = file->header(QStringLiteral("Message_id")).toInt(&ok);
        if (ok && messageId >= 0) {
            p.messageId = messageId;
            changed = true;
        } else {
            // Sent, but no reference to match a report with: nothing better will come.
            outcomes.append(sentOutcome);
        }
    }
}

void SmsComponent::collectReportOutcomes(QList<Outcome> &outcomes, bool &changed)
{
    // The messages a report can still decide, by folder, and the oldest of them.
    QHash<QString, QList<const SmsState::Pending *>> waiting;
    QHash<QString, qint64> oldestMs;
    for (const SmsState::Pending &p : std::as_const(m_state.pending())) {
        const SmsService *svc = m_settings.service(p.service);
        if (p.messageId < 0 || !svc || !awaitsReports(*svc))
            continue;
        waiting[svc->reports].append(&p);
        const qint64 created = p.created.toMSecsSinceEpoch();
        const auto oldest = oldestMs.find(svc->reports);
        if (oldest == oldestMs.end())
            oldestMs.insert(svc->reports, created);
        else
            *oldest = qMin(*oldest, created);
    }
    // A folder nobody waits on is not listed; what was known of it goes.
    for (auto it = m_reportFolders.begin(); it != m_reportFolders.end();) {
        if (waiting.contains(it->first))
            ++it;
        else
            it = m_reportFolders.erase(it);
    }

    QSet<int> decided;
    for (const Outcome &o : std::as_const(outcomes))
        decided.insert(o.index);
    QSet<QString> &used = m_state.usedReports();
    for (auto w = waiting.cbegin(); w != waiting.cend(); ++w) {
        const QString &folderPath = w.key();
        auto [slot, firstScan] = m_reportFolders.try_emplace(folderPath, folderPath);
        StatusReportFolder &folder = slot->second;
        const qint64 notBefore = oldestMs.value(folderPath) - reportSkipMarginMs;
        if (!folder.scan(notBefore, [&used](const QString &path) { return used.contains(path); }))
            continue;
        bool usedChanged = firstScan || folder.forgotUsed();

        QHash<int, QList<const SmsState::Pending *>> byMessageId;
        for (const SmsState::Pending *p : w.value())
            byMessageId[p->messageId].append(p);
        // Oldest first: a "still trying" report comes before the one that decides.
        QList<QHash<QByteArray, StatusReportFolder::Entry>::iterator> candidates;
        for (auto e = folder.entries().begin(); e != folder.entries().end(); ++e) {
            if (e->isReport && !e->used && byMessageId.contains(e->messageId))
                candidates.append(e);
        }
        std::sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
            return a->modifiedMs() != b->modifiedMs() ? a->modifiedMs() < b->modifiedMs() : a.key() < b.key();
        });
        for (const auto &e : std::as_const(candidates)) {
            const QDateTime modified = QDateTime::fromMSecsSinceEpoch(e->modifiedMs());
            for (const SmsState::Pending *p : byMessageId.value(e->messageId)) {
                if (!e->from.isEmpty() && e->from != p->number)
                    continue;
                if (e->modifiedMs() < p->created.toMSecsSinceEpoch() - reportSlackMs)
                    continue;
                if (decided.contains(p->index))
                    continue;
                e->used = true;
                usedChanged = true;
                const QString report = folder.filePath(e.key());
                if (e->status < 32)
                    outcomes.append({p->index, SmsStatus::Sent, e->status, secondsBetween(p->created, modified), modified,
                                     report});
                else if (e->status >= 64)
                    outcomes.append({p->index, SmsStatus::FailedAttempt, e->status, secondsBetween(p->created, modified),
                                     modified, report});
                else
                    break; // 32-63: the network is still trying; a later report decides.
                decided.insert(p->index);
                break;
            }
        }

        // What is remembered as used follows what the folder still shows and could still match.
        if (usedChanged) {
            const QString prefix = QDir(folderPath).filePath(QStringLiteral("-")).chopped(1);
            for (auto it = used.begin(); it != used.end();) {
                if (it->startsWith(prefix) && !it->mid(prefix.size()).contains(u'/'))
                    it = used.erase(it);
                else
                    ++it;
            }
            for (auto e = folder.entries().cbegin(); e != folder.entries().cend(); ++e) {
                if (e->used)
                    used.insert(folder.filePath(e.key()));
            }
            changed = true;
        }
    }
}

qsizetype SmsComponent::reportFilesKnown() const
{
    qsizetype count = 0;
    for (const auto &folder : m_reportFolders)
        count += folder.second.entries().size();
    return count;
}
