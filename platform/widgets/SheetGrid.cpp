/*
 * Wraps a table view and its model behind 1-based rows and columns, subtracting one on the way to
 * either. Texts, patterns and headings go to the model, while sizes go to the view and its headers
 * after conversion to pixels. Column widths are applied to columns that exist at the time of the
 * call, so the column count has to be set first. Widths are worked out from the font in use at
 * that moment and are not recalculated here when it changes.
 */
#include "SheetGrid.h"

#include "GridColumnFit.h"
#include "SheetColor.h"
#include "SheetGridDelegate.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>

#include <cmath>

SheetGrid::SheetGrid(QWidget *parent)
    : QTableView(parent), m_model(new SheetGridModel(this)), m_delegate(new SheetGridDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setWordWrap(false);
    // Fixed sections cannot be dragged by the user but still follow the size setters.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Allows sections down to the one pixel the setters use as their floor; the header's own
    // default minimum depends on the style and font.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
}

void SheetGrid::setMaxRow(int rows)
{
    // The model takes both dimensions at once, so the other one is passed on as it stands.
    m_model->setShape(rows, m_model->columnCount());
}

int SheetGrid::maxRow() const
{
    return m_model->rowCount();
}

void SheetGrid::setMaxCol(int columns)
{
    m_model->setShape(m_model->rowCount(), columns);
}

int SheetGrid::maxCol() const
{
    return m_model->columnCount();
}

int SheetGrid::widthPixels(int width) const
{
    const int digit = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
    // With a digit 7 pixels wide, 2560 gives 70 pixels and 128 gives 3.5, rounded to 4. The floor
    // of 1 keeps a column from vanishing at width 0.
    return qMax(1, int(std::lround(double(width) * digit / 256.0)));
}

void SheetGrid::setColWidth(int firstColumn, int lastColumn, int width)
{
    for (int c = qMax(1, firstColumn); c <= qMin(lastColumn, maxCol()); ++c)
        setColumnWidth(c - 1, widthPixels(width));
}

// Measures the cell texts, not the headings, and gives the whole range one width. With 40 pixels
// given and a grid line of 1, a widest text of 38 needs 39 and keeps the 40; one of 40 needs 41,
// so the width becomes 40 plus the cell padding.
void SheetGrid::setColWidthForTexts(int firstColumn, int lastColumn, int width)
{
    const int first = qMax(1, firstColumn);
    const int last = qMin(lastColumn, maxCol());
    const int given = widthPixels(width);
    const int line = showGrid() ? 1 : 0;
    const QFontMetricsF metrics(font());
    int widest = 0;
    for (int r = 1; r <= maxRow(); ++r) {
        for (int c = first; c <= last; ++c) {
            const QString shown = text(r, c);
            // Blank texts do not widen the columns.
            if (!shown.trimmed().isEmpty())
                widest = qMax(widest, int(std::ceil(metrics.horizontalAdvance(shown))));
        }
    }
    // What fits keeps the width it was given, so the usual view stays as it is.
    const int pixels = widest + line <= given ? given : widest + GridColumnFit::cellPadding(*this);
    for (int c = first; c <= last; ++c)
        setColumnWidth(c - 1, pixels);
}

void SheetGrid::setRowHeight(int firstRow, int lastRow, int height)
{
    // Rows beyond the current count get their height when they appear: a month grid sets 31
    // heights once and shows 28 to 31 rows.
    verticalHeader()->setDefaultSectionSize(qMax(1, height / TwipsPerPixel));
    // The base class has to be named because the three-argument setRowHeight hides its
    // two-argument one. Integer division drops part pixels: 310 twips give 20.
    for (int r = qMax(1, firstRow); r <= qMin(lastRow, maxRow()); ++r)
        QTableView::setRowHeight(r - 1, qMax(1, height / TwipsPerPixel));
}

void SheetGrid::setHeadingHeight(int height)
{
    horizontalHeader()->setFixedHeight(qMax(1, height / TwipsPerPixel));
}

void SheetGrid::setRowHeadingWidth(int width)
{
    // Measured in digit widths like the columns, not in twips like the heights.
    verticalHeader()->setFixedWidth(widthPixels(width));
}

int SheetGrid::colWidthPixels(int column) const
{
    return columnWidth(column - 1);
}

int SheetGrid::rowHeightPixels(int row) const
{
    return QTableView::rowHeight(row - 1);
}

void SheetGrid::setColText(int column, const QString &text)
{
    m_model->setColumnHeading(column - 1, text);
}

QString SheetGrid::colText(int column) const
{
    return m_model->columnHeading(column - 1);
}

void SheetGrid::setRowText(int row, const QString &text)
{
    m_model->setRowHeading(row - 1, text);
}

QString SheetGrid::rowText(int row) const
{
    return m_model->rowHeading(row - 1);
}

void SheetGrid::setText(int row, int column, const QString &text)
{
    m_model->setText(row - 1, column - 1, text);
}

void SheetGrid::setPattern(int row, int column, int pattern, quint32 foreColor, quint32 backColor)
{
    // The colours are unpacked here, so the model receives QColor values and not the stored form.
    m_model->setPattern(row - 1, column - 1, pattern, sheetColor(foreColor), sheetColor(backColor));
}

void SheetGrid::clearCell(int row, int column)
{
    m_model->clearCell(row - 1, column - 1);
}

void SheetGrid::clearCells()
{
    // Redraw is put back to what it was, so a caller that had switched it off for a longer update
    // keeps it off.
    const bool was = m_model->redraw();
    m_model->setRedraw(false);
    for (int r = 0; r < maxRow(); ++r)
        for (int c = 0; c < maxCol(); ++c)
            m_model->clearCell(r, c);
    m_model->setRedraw(was);
}

QString SheetGrid::text(int row, int column) const
{
    return m_model->cell(row - 1, column - 1).text;
}

int SheetGrid::pattern(int row, int column) const
{
    return m_model->cell(row - 1, column - 1).pattern;
}

QColor SheetGrid::foreColor(int row, int column) const
{
    // Gives a QColor; sheetColorValue turns it back into the stored form.
    return m_model->cell(row - 1, column - 1).fore;
}

QColor SheetGrid::backColor(int row, int column) const
{
    return m_model->cell(row - 1, column - 1).back;
}
