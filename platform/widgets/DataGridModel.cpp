#include "DataGridModel.h"

DataGridModel::DataGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataGridModel::setColumns(const QStringList &captions)
{
    beginResetModel();
    m_captions = captions;
    m_lines.clear();
    endResetModel();
}

void DataGridModel::setRedraw(bool on)
{
    if (on == m_redraw)
        return;
    // Each switch is a whole reset: views see no rows while redrawing is off, and all of them
    // afterwards. No reset stays open meanwhile (a dialog may show while the grid is filled).
    beginResetModel();
    m_redraw = on;
    endResetModel();
}

void DataGridModel::removeAll()
{
    if (!m_redraw) {
        m_lines.clear();
        return;
    }
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

void DataGridModel::addItem(const QString &line)
{
    const int fields = qMax(1, int(m_captions.size()));
    if (!m_redraw) {
        m_lines.append(line, m_separator, fields);
        return;
    }
    const int row = int(m_lines.size());
    beginInsertRows(QModelIndex(), row, row);
    m_lines.append(line, m_separator, fields);
    endInsertRows();
}

QString DataGridModel::cellText(int row, int column) const
{
    if (row < 0 || column < 0)
        return QString();
    return m_lines.field(std::size_t(row), column);
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    // While redrawing is off the view sees the rows it had when redrawing stopped: none.
    return parent.isValid() || !m_redraw ? 0 : int(m_lines.size());
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return cellText(index.row(), index.column());
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_captions.size() ? QVariant(m_captions.at(section)) : QVariant();
    return section + 1;
}
