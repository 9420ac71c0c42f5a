#include "DataGrid.h"

#include "CutCellToolTip.h"

#include <QHeaderView>

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new DataGridModel(this))
{
    setModel(m_model);
    // Connected after the view's and its headers' own handlers: the place goes back into a view
    // that knows the new rows.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_place = GridPlace::take(*this, *m_model); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateGeometries();
        m_place.restore(*this, *m_model);
        m_place = GridPlace();
    });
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
    // The model keeps the rows shown while redrawing is off: nothing to paint meanwhile.
    if (m_model->setRedraw(on))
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
