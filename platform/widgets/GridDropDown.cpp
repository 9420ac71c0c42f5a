/*
 * Keeps a popup table of text rows for a grid cell and writes the chosen row's first column back
 * into that cell. The owner sets the columns and then adds rows; dropDown() remembers the grid,
 * selects the row matching the cell and opens the popup. A click or Enter leads to pick(), and
 * closing ends in hideEvent(), which gives the focus back to the grid. The grid is held by a
 * QPointer and tested again before later use.
 */
#include "GridDropDown.h"

#include "EditGrid.h"
#include "PopupPlacement.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// The table holds the focus while the list is open, so keys are caught through its event filter,
// and a focus request on the popup is passed to it.
GridDropDown::GridDropDown(QWidget *parent)
    : QFrame(parent, Qt::Popup), m_model(new QStandardItemModel(this)), m_view(new QTableView(this))
{
    setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_view);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    // The list is sized to its rows (openHeight), not to a scroll area's minimum.
    m_view->setMinimumHeight(1);
    m_view->installEventFilter(this);
    connect(m_view, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { pick(index.row()); });
    setFocusProxy(m_view);
}

// Clearing the model also drops its rows, so columns have to be set before rows are added.
// columnIndex() searches m_names, which a new caption in the header does not change.
void GridDropDown::setColumns(const QStringList &names)
{
    m_names = names;
    m_model->clear();
    m_model->setColumnCount(int(names.size()));
    m_model->setHorizontalHeaderLabels(names);
}

int GridDropDown::cols() const
{
    return int(m_names.size());
}

int GridDropDown::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString GridDropDown::columnName(int column) const
{
    return m_names.value(column);
}

void GridDropDown::setColumnCaption(int column, const QString &caption)
{
    m_model->setHeaderData(column, Qt::Horizontal, caption);
}

void GridDropDown::setColumnVisible(int column, bool visible)
{
    m_view->setColumnHidden(column, !visible);
}

// Fits the values to the columns: with three columns, a row of two values gets an empty third
// cell, and a fourth value would be left out.
void GridDropDown::addRow(const QStringList &values)
{
    QList<QStandardItem *> items;
    for (int c = 0; c < cols(); ++c)
        items.append(new QStandardItem(values.value(c)));
    m_model->appendRow(items);
}

void GridDropDown::removeAll()
{
    // Rows alone are removed; clear() would take the header labels with them.
    m_model->removeRows(0, m_model->rowCount());
}

int GridDropDown::rows() const
{
    return m_model->rowCount();
}

QString GridDropDown::cellText(int row, int column) const
{
    const QModelIndex at = m_model->index(row, column);
    return at.isValid() ? at.data().toString() : QString();
}

int GridDropDown::row() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void GridDropDown::setRow(int row)
{
    const QModelIndex at = m_model->index(row, 0);
    if (!at.isValid()) {
        m_view->setCurrentIndex(QModelIndex());
        return;
    }
    m_view->setCurrentIndex(at);
    m_view->scrollTo(at);
}

void GridDropDown::dropDown(EditGrid *grid)
{
    m_grid = grid;
    const QModelIndex cell = grid->currentIndex();
    if (!cell.isValid())
        return;
    // The first row whose first column equals the cell's text exactly, case included, wins.
    // Without one, -1 makes setRow() clear the current row.
    int match = -1;
    const QString text = grid->activeText();
    for (int r = 0; r < rows() && match < 0; ++r)
        if (cellText(r, 0) == text)
            match = r;
    setRow(match);
    QWidget *viewport = grid->viewport();
    // Beside the part of the cell one sees, where the grid shows only part of it.
    QRect rect = grid->visualRect(cell);
    if (rect.intersects(viewport->rect()))
        rect = rect.intersected(viewport->rect());
    resize(qMax(rect.width(), 200), openHeight());
    PopupPlacement::place(*this, *viewport, rect);
    show();
    m_view->setFocus();
    emit dropped();
}

// Polishing comes first so that fonts and style sheets are applied before sizes are read. With 20
// rows the first 8 are added up, and a hidden row among them counts as 0.
int GridDropDown::openHeight() const
{
    ensurePolished();
    m_view->ensurePolished();
    const QHeaderView *side = m_view->verticalHeader();
    int rowsHeight = 0;
    const int shown = qMin(rows(), RowLimit);
    for (int r = 0; r < shown; ++r)
        rowsHeight += m_view->isRowHidden(r) ? 0 : side->sectionSize(r);
    if (shown == 0)
        rowsHeight = side->defaultSectionSize(); // an empty list still opens as a list
    const QHeaderView *top = m_view->horizontalHeader();
    // As the view lays its header out.
    const int header = top->isHidden() ? 0 : qBound(top->minimumHeight(), top->sizeHint().height(), top->maximumHeight());
    const QMargins margins = layout()->contentsMargins();
    const int frame = height() - contentsRect().height();
    return frame + margins.top() + margins.bottom() + 2 * m_view->frameWidth() + header + rowsHeight;
}

void GridDropDown::closeUp()
{
    if (isVisible())
        hide();
}

void GridDropDown::mousePressEvent(QMouseEvent *event)
{
    // A click on the drop-down button closes the open list, as a combo box's arrow does: it is
    // not played on to the button, which would open the list again.
    const QAbstractButton *button = m_grid ? m_grid->dropDownButton() : nullptr;
    if (button && button->isVisible()
        && QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(event->globalPosition().toPoint()))
        setAttribute(Qt::WA_NoMouseReplay);
    // The base handler closes a popup on a press outside it, so the replay attribute has to be set
    // before this call.
    QFrame::mousePressEvent(event);
}

void GridDropDown::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_grid)
        m_grid->setFocus();
    emit closedUp();
}

// The text is read before closing, because slots connected directly to closedUp() run at once and
// may change the rows. They still see the cell's old text; picked() comes after the new one is
// written.
void GridDropDown::pick(int row)
{
    if (row < 0 || row >= rows())
        return;
    setRow(row);
    const QString text = cellText(row, 0);
    closeUp();
    if (m_grid)
        m_grid->setActiveText(text);
    emit picked(row);
}

bool GridDropDown::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no current row, pick() gets -1 and does nothing: the key is used up and the
            // list stays open.
            pick(row());
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            closeUp();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(object, event);
}
