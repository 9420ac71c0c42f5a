/*
 * Holds the grid's texts as one list per row and presents them to Qt views, with the add-row, when
 * shown, as one extra row at index rows(). An edit from a view arrives in setData, which hands it
 * to the edit handler if one is set and otherwise stores it through setCell. normalized() gives
 * each stored list exactly one text per column, and setCell relies on that when it indexes into a
 * row.
 */
#include "EditGridModel.h"

EditGridModel::EditGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void EditGridModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    // The old rows have the old column count, so they are dropped, not converted. Whether the
    // add-row is shown does not change.
    m_rows.clear();
    m_addRow = normalized({});
    endResetModel();
}

// column() hands out a writable reference and signals nothing, so a caller that changed a column
// through it reports that here to get header and cells redrawn.
void EditGridModel::columnChanged(int index)
{
    emit headerDataChanged(Qt::Horizontal, index, index);
    const int last = rowCount() - 1;
    if (last >= 0)
        emit dataChanged(this->index(0, index), this->index(last, index));
}

void EditGridModel::setAddRowShown(bool shown)
{
    if (shown == m_addRowShown)
        return;
    // The add-row sits at index rows(): with 3 rows it comes and goes as row 3. The flag flips
    // between the begin and end calls because rowCount() depends on it.
    const int row = rows();
    if (shown) {
        beginInsertRows(QModelIndex(), row, row);
        m_addRowShown = true;
        m_addRow = normalized({});
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), row, row);
        m_addRowShown = false;
        endRemoveRows();
    }
}

void EditGridModel::setUpdatable(bool on)
{
    m_updatable = on;
    // flags() depends on m_updatable, so views are told to look at every cell again. An empty grid
    // has no corner cells to name.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString EditGridModel::cell(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    if (isAddRow(row))
        return m_addRow.value(column);
    if (row < 0 || row >= rows())
        return QString();
    return m_rows.at(row).value(column);
}

QStringList EditGridModel::rowValues(int row) const
{
    if (isAddRow(row))
        return m_addRow;
    // An unknown row gives one empty text per column, so callers can still index the result by
    // column.
    if (row < 0 || row >= rows())
        return normalized({});
    return m_rows.at(row);
}

void EditGridModel::setCell(int row, int column, const QString &text)
{
    if (column < 0 || column >= m_columns.size())
        return;
    if (isAddRow(row))
        m_addRow[column] = text;
    else if (row >= 0 && row < rows())
        m_rows[row][column] = text;
    else
        return;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
}

void EditGridModel::setRowValues(int row, const QStringList &values)
{
    for (int c = 0; c < m_columns.size(); ++c)
        setCell(row, c, values.value(c));
}

void EditGridModel::appendRow(const QStringList &values)
{
    const int row = rows();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(normalized(values));
    endInsertRows();
}

void EditGridModel::removeRowAt(int row)
{
    if (row < 0 || row >= rows())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void EditGridModel::removeAll()
{
    beginResetModel();
    m_rows.clear();
    m_addRow = normalized({});
    endResetModel();
}

void EditGridModel::commitAddRow()
{
    if (!m_addRowShown)
        return;
    // The filled add-row keeps its place and becomes row n; the new empty add-row is row n + 1.
    const int row = rows() + 1;
    // With 3 rows the add-row is row 3, and row 4 is announced as new, so indexes pointing into
    // row 3 stay valid.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(m_addRow);
    m_addRow = normalized({});
    endInsertRows();
    const int header = rows() - 1;
    // In that example rows() is now 4: header 3 changes from "*" to 4, and header 4 shows "*".
    emit headerDataChanged(Qt::Vertical, header, header + 1);
}

void EditGridModel::clearAddRow()
{
    if (!m_addRowShown)
        return;
    m_addRow = normalized({});
    if (columnCount() > 0)
        emit dataChanged(index(rows(), 0), index(rows(), columnCount() - 1));
}

bool EditGridModel::isCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

QStringList EditGridModel::normalized(const QStringList &values) const
{
    QStringList out = values.mid(0, m_columns.size());
    while (out.size() < m_columns.size())
        out.append(QString());
    return out;
}

int EditGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows() + (m_addRowShown ? 1 : 0);
}

int EditGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant EditGridModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return QVariant();
    const Column &col = m_columns.at(index.column());
    const QString text = cell(index.row(), index.column());
    const bool check = col.style == GridColumnStyle::CheckBox;
    switch (role) {
    case Qt::DisplayRole:
        // No display text for a check box, or the view would draw the stored "-1" or "0" beside
        // it.
        return check ? QVariant() : QVariant(text);
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return text;
    case Qt::CheckStateRole:
        if (!check)
            return QVariant();
        // Any text other than "-1" counts as unticked, including the empty text of a new add-row.
        return GridCheck::isTicked(text) ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool EditGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Locks bind only this path; setCell does not look at flags.
    if (!isCell(index) || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    QString text;
    if (role == Qt::CheckStateRole)
        text = value.toInt() == Qt::Checked ? GridCheck::ticked() : GridCheck::unticked();
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    if (m_editHandler)
        return m_editHandler(index.row(), index.column(), text);
    setCell(index.row(), index.column(), text);
    return true;
}

Qt::ItemFlags EditGridModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Column &col = m_columns.at(index.column());
    // A locked column is never writable; the add-row stays writable even when updating is off.
    const bool writable = !col.locked && (isAddRow(index.row()) || m_updatable);
    if (!writable)
        return f;
    if (col.style == GridColumnStyle::CheckBox)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant EditGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns.at(section).caption) : QVariant();
    if (section < 0 || section >= rowCount())
        return QVariant();
    return isAddRow(section) ? QVariant(QStringLiteral("*")) : QVariant(section + 1);
}
