/*
 * Keeps the state as one JSON object on disk, rewritten whole by each save. load() has to run
 * first, since it sets the path and the instance id that save() writes. takeNextIndex() and
 * skipBeyond() save at once when the counter on disk must move, while changes to the lists wait
 * for save() or saveIfChanged(). A save made for the counter also carries the lists as they stand
 * at that moment.
 */
#include "SmsState.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <tuple>

// The lists and counters are cleared before anything is read, so entries of an earlier load cannot
// mix with the new ones.
bool SmsState::load(const QString &folder, QString *error)
{
    m_path = QDir(folder).filePath(fileName());
    m_pending.clear();
    m_usedReports.clear();
    m_failedReferences.clear();
    m_reporting.clear();
    m_lastIndex = 0;
    m_reservedUpTo = 0;
    m_changed = false;

    QFile file(m_path);
    if (!file.exists()) {
        m_instance = QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read ") + m_path;
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject root = doc.object();
    m_instance = root.value(QStringLiteral("instance")).toString();
    // A missing or non-numeric counter becomes -1 and fails the check below, as does one too large
    // for int. Falling back to 0 would hand out used indices again.
    const double last = root.value(QStringLiteral("lastIndex")).toDouble(-1);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() || m_instance.isEmpty() || last < 0
        || last > std::numeric_limits<int>::max()) {
        *error = QStringLiteral("Damaged message counter in ") + m_path;
        return false;
    }
    m_lastIndex = int(last);
    // Nothing of the old block is left to use: with 200 on disk, the next takeNextIndex() gives
    // 201 and reserves up to 300.
    m_reservedUpTo = m_lastIndex;
    const QJsonArray pending = root.value(QStringLiteral("pending")).toArray();
    for (const QJsonValue &v : pending) {
        const QJsonObject o = v.toObject();
        Pending p;
        p.index = o.value(QStringLiteral("index")).toInt();
        p.service = o.value(QStringLiteral("service")).toString();
        p.fileName = o.value(QStringLiteral("file")).toString();
        p.number = o.value(QStringLiteral("number")).toString();
        p.created = QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODate);
        p.messageId = o.value(QStringLiteral("messageId")).toInt(-1);
        p.reference = o.value(QStringLiteral("reference")).toString();
        // Without this key keepUntil stays invalid, which means the reference has not been
        // released. An unreadable time therefore has to become a valid one in the past.
        if (o.contains(QStringLiteral("keepUntil"))) {
            p.keepUntil = QDateTime::fromString(o.value(QStringLiteral("keepUntil")).toString(), Qt::ISODate);
            if (!p.keepUntil.isValid()) // unreadable: its wait is over
                p.keepUntil = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
        }
        if (p.index > 0 && !p.fileName.isEmpty())
            m_pending.append(p);
    }
    const QJsonArray used = root.value(QStringLiteral("usedReports")).toArray();
    for (const QJsonValue &v : used)
        m_usedReports.insert(v.toString());
    const QJsonArray failed = root.value(QStringLiteral("failedReferences")).toArray();
    for (const QJsonValue &v : failed)
        m_failedReferences.insert(v.toString());
    return true;
}

// save() reuses the cached JSON of a message when this returns true, so a field left out of the
// comparison would keep its old value on disk.
bool SmsState::Pending::operator==(const Pending &o) const
{
    return std::tie(index, service, fileName, number, created, messageId, reference, keepUntil)
        == std::tie(o.index, o.service, o.fileName, o.number, o.created, o.messageId, o.reference, o.keepUntil);
}

namespace {

// Fields at their default are omitted, and load() restores the same defaults: no messageId reads
// back as -1, no keepUntil as an invalid time.
QByteArray encode(const SmsState::Pending &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("index"), p.index);
    o.insert(QStringLiteral("service"), p.service);
    o.insert(QStringLiteral("file"), p.fileName);
    o.insert(QStringLiteral("number"), p.number);
    o.insert(QStringLiteral("created"), p.created.toUTC().toString(Qt::ISODateWithMs));
    if (p.messageId >= 0)
        o.insert(QStringLiteral("messageId"), p.messageId);
    if (!p.reference.isEmpty())
        o.insert(QStringLiteral("reference"), p.reference);
    if (p.keepUntil.isValid())
        o.insert(QStringLiteral("keepUntil"), p.keepUntil.toUTC().toString(Qt::ISODate));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}

// Keeps a copy, because the message has already left the waiting list. Until endReporting() is
// called with its index, save() writes it as waiting.
void SmsState::beginReporting(const Pending &pending, const QString &report)
{
    m_reporting.append({pending, report});
}

void SmsState::endReporting(int index)
{
    m_reporting.erase(std::remove_if(m_reporting.begin(), m_reporting.end(),
                                     [index](const Reporting &r) { return r.pending.index == index; }),
                      m_reporting.end());
}

// Builds the waiting messages as text of their own and splices them into the remaining JSON, so
// that unchanged messages need no new encoding.
bool SmsState::save()
{
    QByteArray pending("[");
    QHash<int, Encoded> encoded;
    encoded.reserve(m_pending.size() + m_reporting.size());
    QList<const Pending *> waiting;
    waiting.reserve(m_pending.size() + m_reporting.size());
    for (const Pending &p : m_pending)
        waiting << &p;
    // Works on a copy: reports still being told to the sender are left out of the file only, and
    // m_usedReports itself keeps them.
    QSet<QString> used = m_usedReports;
    for (const Reporting &r : m_reporting) {
        waiting << &r.pending;
        used.remove(r.report);
    }
    for (const Pending *w : std::as_const(waiting)) {
        const Pending &p = *w;
        const auto known = m_encoded.constFind(p.index);
        const QByteArray json = known != m_encoded.cend() && known->pending == p ? known->json : encode(p);
        if (pending.size() > 1)
            pending += ',';
        pending += json;
        encoded.insert(p.index, {p, json});
    }
    pending += ']';
    // The cache now holds just the messages of this save, so entries of dropped messages disappear
    // with the old one.
    m_encoded = std::move(encoded);
    QJsonObject root;
    root.insert(QStringLiteral("instance"), m_instance);
    // On disk the counter is the end of the reserved block: a restart continues after it.
    root.insert(QStringLiteral("lastIndex"), m_reservedUpTo);
    root.insert(QStringLiteral("pending"), QJsonArray()); // the messages go in below, as encoded
    QStringList usedList(used.cbegin(), used.cend());
    usedList.sort();
    root.insert(QStringLiteral("usedReports"), QJsonArray::fromStringList(usedList));
    if (!m_failedReferences.isEmpty()) {
        QStringList failed(m_failedReferences.cbegin(), m_failedReferences.cend());
        failed.sort();
        root.insert(QStringLiteral("failedReferences"), QJsonArray::fromStringList(failed));
    }

    QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
    const QByteArray emptyPending("\"pending\":[]"); // once: a quote inside a value is escaped
    const qsizetype at = json.indexOf(emptyPending);
    if (at < 0)
        return false;
    // The last two bytes of the match are the empty brackets: the pattern is 12 bytes long, so
    // with a match at 40 the bytes 50 and 51 give way to the list.
    json.replace(at + emptyPending.size() - 2, 2, pending);

    // QSaveFile replaces the old file only in commit(), which also fails after a write error, so a
    // failed save leaves the previous state readable.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(json);
    if (!file.commit())
        return false;
    // Cleared only after success, so after a failure saveIfChanged() tries again if a change was
    // marked.
    m_changed = false;
    return true;
}

bool SmsState::saveIfChanged()
{
    return !m_changed || save();
}

int SmsState::takeNextIndex()
{
    // 0 means "refused" to the caller, so the counter wraps to 1.
    const int next = m_lastIndex == std::numeric_limits<int>::max() ? 1 : m_lastIndex + 1;
    // The second test catches the wrap, where 1 lies below the old reservation but still needs a
    // block of its own. With 100 used and reserved, next is 101 and 200 is written; the 99 calls
    // after that write nothing.
    if (next > m_reservedUpTo || next < m_lastIndex) {
        const int previousReservation = m_reservedUpTo;
        m_reservedUpTo = next > std::numeric_limits<int>::max() - ReservationBlock ? std::numeric_limits<int>::max()
                                                                                 : next + ReservationBlock - 1;
        if (!save()) {
            // m_lastIndex has not moved yet, so restoring the reservation is enough for the next
            // call to try the same index again.
            m_reservedUpTo = previousReservation;
            return 0;
        }
    }
    m_lastIndex = next;
    return next;
}

bool SmsState::skipBeyond(int index)
{
    if (index <= m_lastIndex || index == std::numeric_limits<int>::max())
        return true;
    const int previousLast = m_lastIndex;
    const int previousReservation = m_reservedUpTo;
    // The reservation never shrinks here. With 120 used and 200 reserved, skipping beyond 150
    // keeps 200, while skipping beyond 250 raises it to 250 and the next index, 251, starts a new
    // block.
    m_lastIndex = index;
    m_reservedUpTo = qMax(m_reservedUpTo, index);
    if (save())
        return true;
    m_lastIndex = previousLast;
    m_reservedUpTo = previousReservation;
    return false;
}
