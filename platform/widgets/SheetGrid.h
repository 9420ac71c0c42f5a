#pragma once

#include "SheetGridModel.h"

#include <QTableView>

class SheetGridDelegate;

// A read-only sheet in the role of a spreadsheet control: cells addressed 1-based as
// (row, column), each with a text and a pattern (1 solid, 4 hatched) in two colours, a heading
// per column (two lines with "\n") and per row.
//
// Units: widths in 1/256 of the width of a digit in the grid's font, heights in twips
// (15 per pixel at 96 dpi).
// Colours: the stored roster form 0x00BBGGRR (see SheetColor.h).
// Cell texts reach assistive technology through the view's table interface.
class SheetGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr int TwipsPerPixel = 15;

    explicit SheetGrid(QWidget *parent = nullptr);

    void setMaxRow(int rows);
    int maxRow() const;
    void setMaxCol(int columns);
    int maxCol() const;

    void setColWidth(int firstColumn, int lastColumn, int width);
    // Columns first..last alike: `width` while every text of their cells fits in it, else as wide
    // as the widest text with the cell's margins (a number is never drawn cut). Call it after
    // the cells are set; a grid wider than its view scrolls sideways.
    void setColWidthForTexts(int firstColumn, int lastColumn, int width);
    void setRowHeight(int firstRow, int lastRow, int height);
    void setHeadingHeight(int height);   // the column-heading row
    void setRowHeadingWidth(int width);  // the row-heading column
    int colWidthPixels(int column) const;
    int rowHeightPixels(int row) const;

    void setColText(int column, const QString &text);
    QString colText(int column) const;
    void setRowText(int row, const QString &text);
    QString rowText(int row) const;

    void setText(int row, int column, const QString &text);
    void setPattern(int row, int column, int pattern, quint32 foreColor, quint32 backColor);
    void clearCell(int row, int column);
    // Clears every cell (texts and patterns); headings stay.
    void clearCells();

    QString text(int row, int column) const;
    int pattern(int row, int column) const;
    QColor foreColor(int row, int column) const;
    QColor backColor(int row, int column) const;

    // Off: cell changes are not shown until it is switched on again.
    void setRedraw(bool on) { m_model->setRedraw(on); }

    SheetGridModel *sheetModel() const { return m_model; }

private:
    int widthPixels(int width) const;

    SheetGridModel *m_model;
    SheetGridDelegate *m_delegate;
};
