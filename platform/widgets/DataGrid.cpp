#include "DataGrid.h"

#include <QHeaderView>

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new DataGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Uniform row heights keep a view of a million rows cheap.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

QString DataGrid::columnCaption(int column) const
{
    return m_model->headerData(column, Qt::Horizontal).toString();
}

void DataGrid::setRedraw(bool on)
{
    setUpdatesEnabled(on);
    m_model->setRedraw(on);
}

int DataGrid::rows() const
{
    return m_model->lineCount();
}
