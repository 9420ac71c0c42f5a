#include "DataGridModel.h"

#include <algorithm>

void DataGridModel::Rows::clear()
{
    lines.clear();
    keys.clear();
    keyed = true;
}

void DataGridModel::Rows::release()
{
    lines.release();
    std::vector<qint64>().swap(keys);
    keyed = true;
}

void DataGridModel::Rows::copyFrom(const Rows &other)
{
    lines.copyFrom(other.lines);
    keys = other.keys;
    keyed = other.keyed;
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
    m_collecting = false;
    endResetModel();
}

bool DataGridModel::setRedraw(bool on)
{
    if (on == m_redraw)
        return false;
    m_redraw = on;
    if (!on || !m_collecting)
        return false;
    m_collecting = false;
    // A refill that brought the rows shown already changes nothing on the screen: no reset,
    // so the views keep their selection, scrolling and editor as they are.
    const bool changed = !m_collected.same(m_shown);
    if (changed) {
        beginResetModel();
        m_shown.swap(m_collected);
        endResetModel();
    }
    // Two full copies only while a refill runs.
    m_collected.release();
    return changed;
}

DataGridModel::Rows &DataGridModel::collecting()
{
    if (!m_collecting) {
        m_collected.copyFrom(m_shown);
        m_collecting = true;
    }
    return m_collected;
}

void DataGridModel::removeAll()
{
    if (!m_redraw) {
        if (!m_collecting) {
            // Mostly filled with as many lines again: one allocation of about the right size.
            m_collected.clear();
            m_collected.lines.reserve(m_shown.lines.size(), m_shown.lines.textBytes());
            m_collected.keys.reserve(m_shown.keys.size());
            m_collecting = true;
        } else {
            m_collected.clear();
        }
        return;
    }
    beginResetModel();
    m_shown.clear();
    endResetModel();
}

void DataGridModel::append(const QString &line, bool hasKey, qint64 key)
{
    const int fields = qMax(1, int(m_captions.size()));
    Rows &rows = m_redraw ? m_shown : collecting();
    const int row = int(rows.lines.size());
    if (m_redraw)
        beginInsertRows(QModelIndex(), row, row);
    rows.lines.append(line, m_separator, fields);
    rows.keyed = rows.keyed && hasKey;
    if (rows.keyed)
        rows.keys.push_back(key);
    else
        rows.keys.clear();
    if (m_redraw)
        endInsertRows();
}

void DataGridModel::addItem(const QString &line)
{
    append(line, false, 0);
}

void DataGridModel::addItem(const QString &line, qint64 key)
{
    append(line, true, key);
}

QString DataGridModel::cellText(int row, int column) const
{
    if (row < 0 || column < 0)
        return QString();
    return held().lines.field(std::size_t(row), column);
}

int DataGridModel::rowOfKey(qint64 key) const
{
    if (!keyed())
        return -1;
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
