/*
 * Remembers the selection, current cell and scroll position of a table by row key, and finds the
 * same rows again after the model's contents have changed. take() has to run before the change and
 * restore() after it; if the rows carry no keys at either time, restore() leaves the view alone.
 * Rows whose keys are gone are skipped.
 */
#include "GridPlace.h"

#include "DataGridModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSet>
#include <QTableView>

GridPlace GridPlace::take(const QTableView &view, const DataGridModel &model)
{
    GridPlace place;
    place.m_scroll = view.verticalScrollBar()->value();
    place.m_keyed = model.keyed();
    if (!place.m_keyed)
        return place;
    if (const QItemSelectionModel *selection = view.selectionModel()) {
        for (const QModelIndex &index : selection->selectedRows())
            place.m_selected.push_back(model.key(index.row()));
        const QModelIndex current = selection->currentIndex();
        if (current.isValid()) {
            place.m_current = model.key(current.row());
            place.m_currentColumn = current.column();
        }
    }
    const int top = view.rowAt(0);
    if (place.m_scroll > 0 && top >= 0) {
        place.m_top = model.key(top);
        // For a top row that starts 5 pixels above the viewport the position is -5, stored as 5
        // and added to the row's new position in restore().
        place.m_topOffset = -view.rowViewportPosition(top);
    }
    return place;
}

void GridPlace::restore(QTableView &view, const DataGridModel &model) const
{
    if (!m_keyed || !model.keyed())
        return;
    if (QItemSelectionModel *selection = view.selectionModel()) {
        if (m_current) {
            const int row = model.rowOfKey(*m_current);
            // NoUpdate moves the current cell without touching the selection.
            if (row >= 0)
                selection->setCurrentIndex(model.index(row, m_currentColumn), QItemSelectionModel::NoUpdate);
        }
        if (!m_selected.empty()) {
            // One pass over the rows, whatever the number selected.
            const QSet<qint64> keys(m_selected.cbegin(), m_selected.cend());
            QItemSelection rows;
            const int last = model.columnCount() - 1;
            for (int row = 0, count = model.rowCount(); row < count; ++row) {
                if (!keys.contains(model.key(row)))
                    continue;
                // Neighbouring selected rows become one range: rows 2, 3, 4 and 7 give 2 to 4 and
                // 7.
                int end = row;
                while (end + 1 < count && keys.contains(model.key(end + 1)))
                    ++end;
                rows.select(model.index(row, 0), model.index(end, last));
                row = end;
            }
            selection->select(rows, QItemSelectionModel::Select);
        }
    }
    QScrollBar *bar = view.verticalScrollBar();
    const int top = m_top ? model.rowOfKey(*m_top) : -1;
    if (top < 0) {
        // A top row that is gone falls back to the old scroll value; with none remembered, the
        // view goes to the top.
        bar->setValue(m_top ? m_scroll : 0);
        return;
    }
    if (view.verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        bar->setValue(view.verticalHeader()->visualIndex(top));
    else
        bar->setValue(view.verticalHeader()->sectionPosition(top) + m_topOffset);
}
