#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

class DataGridModel;
class QTableView;

// Where the user is in a grid whose rows carry keys: the selected rows, the current cell and,
// when scrolled down, the top row in view and how far it is scrolled. Taken before the grid's
// rows are replaced and put back by key afterwards, so a refill neither drops the selection nor
// moves the rows in view when rows come or go above them. A grid scrolled to its top stays
// there and shows the rows that came first.
class GridPlace
{
public:
    static GridPlace take(const QTableView &view, const DataGridModel &model);
    void restore(QTableView &view, const DataGridModel &model) const;

private:
    bool m_keyed = false;
    std::vector<qint64> m_selected;
    std::optional<qint64> m_current;
    int m_currentColumn = 0;
    std::optional<qint64> m_top; // none: at the top, or nothing to anchor on
    int m_topOffset = 0; // pixels of the top row above the viewport
    int m_scroll = 0;
};
