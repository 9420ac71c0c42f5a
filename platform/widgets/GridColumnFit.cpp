#include "GridColumnFit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <cmath>

namespace {

// Dragged widths by grid, then column: kept until the program ends.
QHash<QString, QHash<int, int>> &userWidths()
{
    static QHash<QString, QHash<int, int>> widths;
    return widths;
}

}

int GridColumnFit::cellPadding(const QTableView &grid)
{
    // As the style lays out a cell's text.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return 2 * margin + (grid.showGrid() ? 1 : 0);
}

GridColumnFit::GridColumnFit(QTableView *grid) : QObject(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("columnFit"));
    QHeaderView *header = grid->horizontalHeader();
    header->setStretchLastSection(false);
    header->setTextElideMode(Qt::ElideRight);
    grid->viewport()->installEventFilter(this);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, &GridColumnFit::userResized);
    // A reset of the model gives every section the default size again: the fitted ones come back.
    connect(grid->model(), &QAbstractItemModel::modelReset, this, &GridColumnFit::layOut);
}

GridColumnFit::Column &GridColumnFit::column(int index)
{
    return m_columns[index];
}

const GridColumnFit::Column *GridColumnFit::columnAt(int index) const
{
    const auto it = m_columns.constFind(index);
    return it == m_columns.cend() ? nullptr : &it.value();
}

void GridColumnFit::setSamples(int index, const QStringList &values)
{
    column(index).samples = values;
}

void GridColumnFit::setTextColumn(int index, bool on)
{
    column(index).text = on;
}

void GridColumnFit::setElidable(int index, bool on)
{
    column(index).elidable = on;
}

void GridColumnFit::setButtonRoom(int index, int width)
{
    column(index).buttonRoom = width;
}

int GridColumnFit::textWidth(const QString &text) const
{
    // The cell lays its text out with fractional advances and elides it as soon as it is a
    // fraction wider than its room: rounded up, never to the nearest pixel.
    return int(std::ceil(QFontMetricsF(m_grid->font()).horizontalAdvance(text))) + cellPadding(*m_grid);
}

int GridColumnFit::captionWidth(int index) const
{
    const QHeaderView *header = m_grid->horizontalHeader();
    const QString caption = m_grid->model()->headerData(index, Qt::Horizontal).toString();
    const QFontMetricsF metrics(header->font());
    int widest = 0;
    for (const QString &line : caption.split(u'\n'))
        widest = qMax(widest, int(std::ceil(metrics.horizontalAdvance(line))));
    // The header's margins, and its section border.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return widest + 2 * margin + 2;
}

int GridColumnFit::contentWidth(int index, int rows) const
{
    const QAbstractItemModel *model = m_grid->model();
    QAbstractItemDelegate *delegate = m_grid->itemDelegateForColumn(index);
    if (!delegate)
        delegate = m_grid->itemDelegate();
    QStyleOptionViewItem option;
    option.initFrom(m_grid);
    option.widget = m_grid;
    option.font = m_grid->font();
    option.fontMetrics = m_grid->fontMetrics();
    option.showDecorationSelected = true;
    int widest = 0;
    QSet<QString> measured; // a log repeats its status texts on every row
    for (int r = 0; r < rows; ++r) {
        const QModelIndex at = model->index(r, index);
        // Plain text is measured directly; a check box or a picture as the delegate draws it.
        if (at.data(Qt::CheckStateRole).isValid() || at.data(Qt::DecorationRole).isValid()) {
            widest = qMax(widest, delegate->sizeHint(option, at).width() + (m_grid->showGrid() ? 1 : 0));
            continue;
        }
        const QString text = at.data(Qt::DisplayRole).toString();
        if (!measured.contains(text)) {
            measured.insert(text);
            widest = qMax(widest, textWidth(text));
        }
    }
    return widest;
}

int GridColumnFit::neededWidth(int index) const
{
    int width = captionWidth(index);
    if (const Column *c = columnAt(index)) {
        for (const QString &sample : c->samples)
            width = qMax(width, textWidth(sample) + c->buttonRoom);
    }
    return width;
}

int GridColumnFit::naturalWidth(int index) const
{
    const Column *c = columnAt(index);
    return c && c->natural > 0 ? c->natural : neededWidth(index);
}

int GridColumnFit::naturalLength() const
{
    int length = 0;
    for (int c = 0; c < m_grid->model()->columnCount(); ++c) {
        if (!m_grid->isColumnHidden(c))
            length += naturalWidth(c);
    }
    return length;
}

QString GridColumnFit::memoryKey() const
{
    if (!m_key.isEmpty())
        return m_key;
    // The form that holds the grid, whether it stands alone or sits in a child window frame.
    const QWidget *form = m_grid;
    while (form->parentWidget() && !form->isWindow() && !form->parentWidget()->inherits("QMdiSubWindow"))
        form = form->parentWidget();
    return form->objectName() + u'/' + m_grid->objectName();
}

void GridColumnFit::measure()
{
    const QHash<int, int> dragged = userWidths().value(memoryKey());
    const int rows = qMin(m_grid->model()->rowCount(), MeasuredRows);
    for (int c = 0; c < m_grid->model()->columnCount(); ++c) {
        Column &fitted = column(c);
        fitted.needed = neededWidth(c);
        const int content = contentWidth(c, rows);
        fitted.natural = dragged.contains(c) ? dragged.value(c)
                                             : qMax(fitted.needed, content > 0 ? content + fitted.buttonRoom : 0);
    }
}

void GridColumnFit::fit()
{
    m_fitted = true;
    measure();
    layOut();
}

void GridColumnFit::layOut()
{
    if (!m_fitted)
        return; // the grid keeps Qt's widths until its owner asks for a fit
    if (m_laying) {
        m_layAgain = true;
        return;
    }
    m_laying = true;
    // New widths may show or hide a scroll bar, and so change the room once more (twice at most:
    // the horizontal one comes with the vertical one's room).
    for (int round = 0; round < 3; ++round) {
        m_layAgain = false;
        layOutOnce();
        if (!m_layAgain)
            break;
    }
    m_laying = false;
}

void GridColumnFit::layOutOnce()
{
    const QHash<int, int> dragged = userWidths().value(memoryKey());
    const int count = m_grid->model()->columnCount();
    QList<int> widths(count, 0);
    QList<int> stretching;
    QList<int> giving;
    int length = 0;
    for (int c = 0; c < count; ++c) {
        if (m_grid->isColumnHidden(c))
            continue;
        widths[c] = naturalWidth(c);
        length += widths[c];
        const Column *fitted = columnAt(c);
        if (!fitted || dragged.contains(c))
            continue; // the user's width stays as it was dragged
        if (fitted->text)
            stretching.append(c);
        if (fitted->elidable && fitted->natural > fitted->needed)
            giving.append(c);
    }
    const int room = m_grid->viewport()->width();
    m_room = room;
    if (room > length && !stretching.isEmpty()) {
        // Shared evenly; the first text columns take the pixels that do not divide.
        const int extra = room - length;
        for (int i = 0; i < stretching.size(); ++i)
            widths[stretching.at(i)] += extra / int(stretching.size()) + (i < extra % int(stretching.size()) ? 1 : 0);
    } else if (room < length && !giving.isEmpty()) {
        // Each elidable column gives up room in proportion to what it has beyond its need.
        int slack = 0;
        for (int c : std::as_const(giving))
            slack += widths[c] - column(c).needed;
        const int missing = qMin(length - room, slack);
        int taken = 0;
        for (int i = 0; i < giving.size(); ++i) {
            const int c = giving.at(i);
            const int own = widths[c] - column(c).needed;
            const int share = i + 1 == giving.size() ? missing - taken : int(qint64(missing) * own / slack);
            widths[c] -= share;
            taken += share;
        }
    }
    for (int c = 0; c < count; ++c) {
        if (!m_grid->isColumnHidden(c) && m_grid->columnWidth(c) != widths[c])
            m_grid->setColumnWidth(c, widths[c]);
    }
}

void GridColumnFit::viewChanged()
{
    if (m_grid->viewport()->width() != m_room)
        layOut();
}

void GridColumnFit::userResized(int index, int, int newSize)
{
    // Only a drag (or a double-click on a section's edge) is the user's width; the fit's own
    // widths and hidden sections are not.
    if (!m_fitted || m_laying || !m_dragging || newSize <= 0 || m_grid->isColumnHidden(index))
        return;
    userWidths()[memoryKey()].insert(index, newSize);
    column(index).natural = newSize;
}

bool GridColumnFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::Resize)
            layOut();
    } else if (watched == m_grid->horizontalHeader()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_dragging = true;
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

GridColumnFit *GridColumnFit::of(const QTableView &grid)
{
    return grid.findChild<GridColumnFit *>(QStringLiteral("columnFit"), Qt::FindDirectChildrenOnly);
}

int GridColumnFit::naturalLength(const QTableView &grid)
{
    if (const GridColumnFit *fit = of(grid); fit && fit->m_fitted)
        return fit->naturalLength();
    return grid.horizontalHeader()->length();
}

void GridColumnFit::forgetUserWidths()
{
    userWidths().clear();
}
