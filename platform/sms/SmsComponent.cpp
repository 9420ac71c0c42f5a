#include "SmsComponent.h"

#include "SmstoolsFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int defaultPollMs = 5000;
// The waiting list is written at most this long after a message, once for all that came since.
constexpr int pendingSaveDelayMs = 1000;
// What is read of one spool file. The headers and a status report's lines come first, so a
// larger file is read this far and no further.
constexpr qint64 spoolReadLimit = 64 * 1024;
// Reports older than the message (with a little slack for file time stamps) belong to another.
constexpr qint64 reportSlackMs = 2000;

QDateTime modifiedAt(const struct stat &st)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

// The daemon leaves regular files only. Anything else in its folders (a link to a device, a
// FIFO, a folder) is skipped and left where it is: reading it could grow the watcher without
// end or block it for good. lstat() does not follow a link and never waits.
std::optional<QDateTime> regularFileModified(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return modifiedAt(st);
}

struct SpoolFile
{
    QByteArray head; // at most spoolReadLimit bytes, ending at a line end when the file goes on
    QDateTime modified;
};

// Opened without following a link and without waiting, the type checked on the open file (the
// name may have been replaced since it was listed), read up to the limit.
std::optional<SpoolFile> readSpoolFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    SpoolFile file;
    file.modified = modifiedAt(st);
    file.head.resize(spoolReadLimit);
    qint64 size = 0;
    while (size < spoolReadLimit) {
        const ssize_t got = ::read(fd, file.head.data() + size, size_t(spoolReadLimit - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += got;
    }
    const bool more = size == spoolReadLimit && st.st_size > size;
    ::close(fd);
    file.head.truncate(size);
    // A line cut at the limit could read as another value ("Status: 6" of "Status: 64").
    if (more)
        file.head.truncate(file.head.lastIndexOf('\n') + 1);
    return file;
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
    m_started = true;
    m_timer.start();
    QTimer::singleShot(0, this, &SmsComponent::poll);
    return true;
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
    pending.created = (queuedAt.isValid() ? queuedAt : QDateTime::currentDateTime()).toUTC();
    if (!writeSpoolFile(svc->outgoing, pending.fileName, SmstoolsFormat::composeMessage(to, text, svc->report)))
        return 0;
    m_state.pending().append(pending);
    m_state.markChanged();
    scheduleSave();
    return index;
}

void SmsComponent::scheduleSave()
{
    // Within a second of the message, however many follow it: an error dialog answered "Exit
    // Application" ends the program without stop(), and its reports must not be lost with it.
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

bool SmsComponent::writeSpoolFile(const QString &folder, const QString &fileName, const QByteArray &content)
{
    // The daemon skips names beginning with a dot, so it never sees a half-written file.
    const QDir dir(folder);
    const QString temporary = dir.filePath(u'.' + fileName + QStringLiteral(".tmp"));
    const QString final = dir.filePath(fileName);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_lastError = QStringLiteral("Cannot create ") + temporary;
        return false;
    }
    // No fsync: a spool file lost in a power cut only means no report for it, and the dispatch
    // queues the SMS again; a sync per message would cost more than the rest of the dispatch.
    const bool written = file.write(content) == content.size() && file.flush();
    file.close();
    // rename() refuses to replace an existing file, so a name is never taken twice.
    if (!written || !QFile::rename(temporary, final)) {
        QFile::remove(temporary);
        m_lastError = QStringLiteral("Cannot write ") + final;
        return false;
    }
    return true;
}

void SmsComponent::poll()
{
    if (!m_started || m_polling)
        return;
    m_polling = true;
    QList<Outcome> outcomes;
    bool changed = false;
    collectFolderOutcomes(outcomes, changed);
    collectReportOutcomes(outcomes, changed);

    // Off the list before anyone hears of it, so a handler that runs the event loop cannot
    // see the same outcome twice.
    for (const Outcome &o : std::as_const(outcomes)) {
        auto &pending = m_state.pending();
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [&](const SmsState::Pending &p) { return p.index == o.index; }),
                      pending.end());
    }
    m_polling = false;
    for (const Outcome &o : std::as_const(outcomes))
        emit messageSent(o.index, o.status, o.error, 1, o.duration, o.transmission);
    // Saved after the reports went out: a crash in between repeats them, never loses them.
    if (changed || !outcomes.isEmpty())
        m_state.markChanged();
    m_state.saveIfChanged();
}

void SmsComponent::collectFolderOutcomes(QList<Outcome> &outcomes, bool &changed)
{
    for (SmsState::Pending &p : m_state.pending()) {
        const SmsService *svc = m_settings.service(p.service);
        if (!svc)
            continue;
        if (!svc->failed.isEmpty()) {
            if (const auto failed = regularFileModified(QDir(svc->failed).filePath(p.fileName))) {
                outcomes.append({p.index, SmsStatus::FailedAttempt, 0, secondsBetween(p.created, *failed), *failed});
                continue;
            }
        }
        if (svc->sent.isEmpty() || p.messageId >= 0)
            continue;
        const QString sentPath = QDir(svc->sent).filePath(p.fileName);
        if (!awaitsReports(*svc)) {
            if (const auto sent = regularFileModified(sentPath))
                outcomes.append({p.index, SmsStatus::SentWithoutReport, 0, secondsBetween(p.created, *sent), *sent});
            continue;
        }
        const std::optional<SpoolFile> sent = readSpoolFile(sentPath);
        if (!sent)
            continue;
        const Outcome sentOutcome{p.index, SmsStatus::SentWithoutReport, 0, secondsBetween(p.created, sent->modified),
                                  sent->modified};
        const std::optional<SmstoolsFormat::File> file = SmstoolsFormat::parseFile(sent->head);
        bool ok = false;
        const int messageId = file ? file->header(QStringLiteral("Message_id")).toInt(&ok) : -1;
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
    QStringList folders;
    for (const SmsState::Pending &p : std::as_const(m_state.pending())) {
        const SmsService *svc = m_settings.service(p.service);
        if (p.messageId >= 0 && svc && awaitsReports(*svc) && !folders.contains(svc->reports))
            folders << svc->reports;
    }
    QStringList &used = m_state.usedReports();
    // Forget reports the daemon or an administrator has cleared away.
    const qsizetype before = used.size();
    used.erase(std::remove_if(used.begin(), used.end(), [](const QString &path) { return !QFileInfo::exists(path); }),
               used.end());
    changed = changed || used.size() != before;

    for (const QString &folder : std::as_const(folders)) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Time | QDir::Reversed);
        for (const QFileInfo &info : files) {
            if (used.contains(info.filePath()))
                continue;
            const std::optional<SpoolFile> file = readSpoolFile(info.filePath());
            if (!file)
                continue;
            const QDateTime modified = file->modified;
            const std::optional<SmstoolsFormat::StatusReport> report = SmstoolsFormat::parseStatusReport(file->head);
            if (!report)
                continue;
            const QString from = SmstoolsFormat::internationalNumber(report->from);
            for (const SmsState::Pending &p : std::as_const(m_state.pending())) {
                const SmsService *svc = m_settings.service(p.service);
                if (!svc || svc->reports != folder || p.messageId != report->messageId)
                    continue;
                if (!from.isEmpty() && from != p.number)
                    continue;
                if (modified.toUTC() < p.created.addMSecs(-reportSlackMs))
                    continue;
                bool done = false;
                for (const Outcome &o : std::as_const(outcomes))
                    done = done || o.index == p.index;
                if (done)
                    continue;
                used << info.filePath();
                changed = true;
                if (report->status < 32)
                    outcomes.append({p.index, SmsStatus::Sent, report->status,
                                     secondsBetween(p.created, modified), modified});
                else if (report->status >= 64)
                    outcomes.append({p.index, SmsStatus::FailedAttempt, report->status,
                                     secondsBetween(p.created, modified), modified});
                // 32-63: the network is still trying; a later report decides.
                break;
            }
        }
    }
}
