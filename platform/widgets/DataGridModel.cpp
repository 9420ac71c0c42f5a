/*
 * Holds the grid's lines in a shown set and a collected one, and decides when a refill ends
 * whether the views need a reset. A refill runs as setRedraw(false), removeAll(), addItem() per
 * line, setRedraw(true). Its lines are compared with the shown ones in order, and the first
 * difference starts the collected set. rowCount() and data() answer from the shown set throughout,
 * while lineCount() and cellText() answer for the lines of the refill.
 */
#include "DataGridModel.h"

#include <algorithm>
#include <utility>

void DataGridModel::Rows::clear()
{
    lines.clear();
    keys.clear();
    // An empty set counts as keyed; the first line without a key ends that.
    keyed = true;
}

void DataGridModel::Rows::release()
{
    lines.release();
    // clear() would keep the vector's memory; swapping with an empty one gives it back.
    std::vector<qint64>().swap(keys);
    keyed = true;
}

bool DataGridModel::Rows::same(const Rows &other) const
{
    return keyed == other.keyed && keys == other.keys && lines.sameLines(other.lines);
}

void DataGridModel::Rows::swap(Rows &other) noexcept
{
    lines.swap(other.lines);
    keys.swap(other.keys);
    std::swap(keyed, other.keyed);
}

DataGridModel::DataGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataGridModel::setColumns(const QStringList &captions)
{
    beginResetModel();
    m_captions = captions;
    m_shown.clear();
    m_collected.release();
    // With redrawing off this acts like removeAll(): the shown set is empty, so the next line
    // starts collecting.
    m_fill = m_redraw ? Fill::None : Fill::Matching;
    m_matched = 0;
    endResetModel();
}

// Collecting can still end with the rows shown. A keyed line never matches a set that lost its
// keys, but if a later line again has no key, both sets end up keyless and may be equal.
bool DataGridModel::setRedraw(bool on)
{
    if (on == m_redraw)
        return false;
    m_redraw = on;
    if (!on)
        return false;
    // The state returns to None before any reset, so lineCount() and cellText() answer from the
    // shown set when views read again.
    const Fill fill = std::exchange(m_fill, Fill::None);
    // A refill that brought the rows shown already changes nothing on the screen: no reset,
    // so the views keep their selection, scrolling and editor as they are.
    bool changed = false;
    // Every line matched, but fewer came: with 10 shown and 7 matched, the last 3 go.
    if (fill == Fill::Matching && m_matched < m_shown.lines.size()) {
        changed = true;
        beginResetModel();
        m_shown.lines.truncate(m_matched);
        if (m_shown.keyed)
            m_shown.keys.resize(m_matched);
        endResetModel();
    } else if (fill == Fill::Collecting && !m_collected.same(m_shown)) {
        changed = true;
        beginResetModel();
        m_shown.swap(m_collected);
        endResetModel();
    }
    // Two copies of the lines only while a refill runs.
    m_collected.release();
    return changed;
}

void DataGridModel::removeAll()
{
    // The shown rows stay, both for the views and as what the new lines are compared with.
    if (!m_redraw) {
        m_fill = Fill::Matching;
        m_matched = 0;
        m_collected.release();
        return;
    }
    beginResetModel();
    m_shown.clear();
    endResetModel();
}

bool DataGridModel::matchesNext(const QString &line, bool hasKey, qint64 key)
{
    if (m_matched >= m_shown.lines.size() || hasKey != m_shown.keyed)
        return false;
    if (hasKey && m_shown.keys[m_matched] != key)
        return false;
    // The line is stored in m_probe with the same separator and column count as the others, so two
    // stored lines are compared.
    m_probe.clear();
    m_probe.append(line, m_separator, qMax(1, int(m_captions.size())));
    return m_probe.sameLine(0, m_shown.lines, m_matched);
}

void DataGridModel::startCollecting(std::size_t shownLines)
{
    m_collected.clear();
    // About as many lines as shown, and room for the line being encoded at the end: one
    // allocation in the usual refill.
    const std::size_t bytes = m_shown.lines.textBytes();
    m_collected.lines.reserve(m_shown.lines.size() + 1024, bytes + bytes / 8 + 65536);
    m_collected.keys.reserve(m_shown.keyed ? m_shown.lines.size() + 1024 : 0);
    m_collected.lines.copyPrefix(m_shown.lines, shownLines);
    // With nothing carried over, the keys start afresh whatever the shown set had.
    m_collected.keyed = shownLines == 0 || m_shown.keyed;
    if (m_shown.keyed)
        m_collected.keys.assign(m_shown.keys.begin(), m_shown.keys.begin() + std::ptrdiff_t(shownLines));
    m_fill = Fill::Collecting;
}

void DataGridModel::append(Rows &rows, const QString &line, bool hasKey, qint64 key)
{
    rows.lines.append(line, m_separator, qMax(1, int(m_captions.size())));
    // One line without a key empties the keys for good, so there are either as many keys as lines
    // or none.
    rows.keyed = rows.keyed && hasKey;
    if (rows.keyed)
        rows.keys.push_back(key);
    else
        rows.keys.clear();
}

void DataGridModel::add(const QString &line, bool hasKey, qint64 key)
{
    if (m_redraw) {
        const int row = int(m_shown.lines.size());
        beginInsertRows(QModelIndex(), row, row);
        append(m_shown, line, hasKey, key);
        endInsertRows();
        return;
    }
    if (m_fill == Fill::Matching && matchesNext(line, hasKey, key)) {
        ++m_matched;
        return;
    }
    if (m_fill != Fill::Collecting)
        startCollecting(m_fill == Fill::Matching ? m_matched : m_shown.lines.size());
    append(m_collected, line, hasKey, key);
}

void DataGridModel::addItem(const QString &line)
{
    add(line, false, 0);
}

void DataGridModel::addItem(const QString &line, qint64 key)
{
    add(line, true, key);
}

int DataGridModel::lineCount() const
{
    // While matching, m_shown still holds the old rows too, so only the matched ones count.
    return m_fill == Fill::Matching ? int(m_matched) : int(held().lines.size());
}

QString DataGridModel::cellText(int row, int column) const
{
    if (row < 0 || column < 0 || row >= lineCount())
        return QString();
    return held().lines.field(std::size_t(row), column);
}

int DataGridModel::rowOfKey(qint64 key) const
{
    if (!keyed())
        return -1;
    // A linear search; of equal keys the first row is found.
    const auto at = std::find(m_shown.keys.cbegin(), m_shown.keys.cend(), key);
    return at == m_shown.keys.cend() ? -1 : int(at - m_shown.keys.cbegin());
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.lines.size());
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return m_shown.lines.field(std::size_t(index.row()), index.column());
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_captions.size() ? QVariant(m_captions.at(section)) : QVariant();
    return section + 1;
}
