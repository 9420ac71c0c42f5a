/*
 * Keeps the cells of a table in one flat vector, row after row, and serves them to Qt views.
 * Writing a cell stores the value and then goes through changed(), which either announces that
 * cell or, while redrawing is off, only marks the model dirty until setRedraw(true) announces the
 * whole grid. Writing to an address outside the shape throws SubscriptOutOfRange, while reading
 * there gives an empty value. The model starts with no rows or columns, so setShape has to come
 * before any filling.
 */
#include "SheetGridModel.h"

#include "RuntimeError.h"

namespace {
// cell() returns a reference, so an address outside the grid needs an object that outlives the
// call.
const SheetGridModel::Cell emptyCell;
}

SheetGridModel::SheetGridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void SheetGridModel::setShape(int rows, int columns)
{
    // Negative sizes count as zero. An unchanged shape leaves before the reset below, so views
    // keep their selection.
    rows = qMax(0, rows);
    columns = qMax(0, columns);
    if (rows == m_rows && columns == m_columns)
        return;
    // Cells keep their place when the sheet grows or shrinks, like a sheet's rows do.
    QVector<Cell> cells(rows * columns);
    // Old and new vectors have different row widths, so each cell is copied by address: growing
    // from 3 to 5 columns moves cell (1, 2) from index 5 to index 7. Cells beyond the smaller
    // shape are dropped.
    for (int r = 0; r < qMin(rows, m_rows); ++r)
        for (int c = 0; c < qMin(columns, m_columns); ++c)
            cells[r * columns + c] = m_cells[r * m_columns + c];
    // Headings that still have a column or row stay, and added ones start empty.
    m_columnHeadings.resize(columns);
    m_rowHeadings.resize(rows);
    beginResetModel();
    // Cells and both counts change together inside the reset, because at() and cell() compute the
    // index from m_columns.
    m_cells.swap(cells);
    m_rows = rows;
    m_columns = columns;
    // The reset makes views read everything again, so changes collected until now need no
    // announcement of their own.
    m_dirty = false;
    endResetModel();
}

void SheetGridModel::setColumnHeading(int column, const QString &text)
{
    if (column < 0 || column >= m_columns)
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Invalid column"),
                           QStringLiteral("SheetGrid"));
    m_columnHeadings[column] = text;
    // Headings are announced at once, even while redrawing is off; only cell changes are
    // collected.
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void SheetGridModel::setRowHeading(int row, const QString &text)
{
    if (row < 0 || row >= m_rows)
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Invalid row"),
                           QStringLiteral("SheetGrid"));
    m_rowHeadings[row] = text;
    emit headerDataChanged(Qt::Vertical, row, row);
}

QString SheetGridModel::columnHeading(int column) const
{
    return column >= 0 && column < m_columns ? m_columnHeadings.at(column) : QString();
}

QString SheetGridModel::rowHeading(int row) const
{
    return row >= 0 && row < m_rows ? m_rowHeadings.at(row) : QString();
}

bool SheetGridModel::contains(int row, int column) const
{
    return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
}

void SheetGridModel::changed(int row, int column)
{
    // Only the fact of a change is remembered, not its place, which is why setRedraw announces the
    // full grid.
    if (!m_redraw) {
        m_dirty = true;
        return;
    }
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

void SheetGridModel::setText(int row, int column, const QString &text)
{
    if (!contains(row, column))
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Invalid cell"),
                           QStringLiteral("SheetGrid"));
    at(row, column).text = text;
    changed(row, column);
}

void SheetGridModel::setPattern(int row, int column, int pattern, const QColor &fore, const QColor &back)
{
    if (!contains(row, column))
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Invalid cell"),
                           QStringLiteral("SheetGrid"));
    Cell &c = at(row, column);
    c.pattern = pattern;
    c.fore = fore;
    c.back = back;
    changed(row, column);
}

void SheetGridModel::clearCell(int row, int column)
{
    if (!contains(row, column))
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Invalid cell"),
                           QStringLiteral("SheetGrid"));
    // A fresh cell has no text, pattern 0 and two invalid colours.
    at(row, column) = Cell();
    changed(row, column);
}

const SheetGridModel::Cell &SheetGridModel::cell(int row, int column) const
{
    // The reference points into m_cells, so it must not be kept across setShape, which replaces
    // that storage.
    return contains(row, column) ? m_cells.at(row * m_columns + column) : emptyCell;
}

void SheetGridModel::setRedraw(bool on)
{
    // Calls do not nest: a single setRedraw(true) ends the pause, however often it was switched
    // off.
    if (on == m_redraw)
        return;
    m_redraw = on;
    // An empty grid has no corner cells to build the two indexes from.
    if (on && m_dirty && m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    m_dirty = false;
}

int SheetGridModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : m_rows;
}

int SheetGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant SheetGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !contains(index.row(), index.column()))
        return QVariant();
    const Cell &c = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return c.text;
    case PatternRole:
        return c.pattern;
    case ForeColorRole:
        // An unset colour is returned as an empty variant, so the reader can tell it from a real
        // colour.
        return c.fore.isValid() ? QVariant(c.fore) : QVariant();
    case BackColorRole:
        return c.back.isValid() ? QVariant(c.back) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

QVariant SheetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns ? QVariant(m_columnHeadings.at(section)) : QVariant();
    return section >= 0 && section < m_rows ? QVariant(m_rowHeadings.at(section)) : QVariant();
}

Qt::ItemFlags SheetGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the editable flag, views open no editor on a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
