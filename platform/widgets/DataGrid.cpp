#include "DataGrid.h"

#include "CutCellToolTip.h"

#include <QHeaderView>

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new DataGridModel(this))
{
    setModel(m_model);
    m_fit = new GridColumnFit(this);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Uniform row heights keep a view of a million rows cheap.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    CutCellToolTip::install(this);
}

void DataGrid::setColumns(const QStringList &captions)
{
    m_model->setColumns(captions);
    m_fit->fit();
}

QString DataGrid::columnCaption(int column) const
{
    return m_model->headerData(column, Qt::Horizontal).toString();
}

void DataGrid::setRedraw(bool on)
{
    setUpdatesEnabled(on);
    m_model->setRedraw(on);
    if (on)
        m_fit->fit();
}

int DataGrid::rows() const
{
    return m_model->lineCount();
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_fit) // none yet while the constructor sets the model
        m_fit->viewChanged();
}
