#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QTableView;

// Column widths of a grid as its captions and contents need them, measured with the grid's own
// font. Each column opens as wide as the widest of its caption, the typical values its window
// names for it and the text of its first MeasuredRows rows. When the grid is wider than its
// columns, the text columns share the room; when it is narrower, the elidable columns give up
// room down to their caption and typical values (their texts then end in "…") and what is still
// missing scrolls. A width the user drags is kept, for every opening of the same grid, while
// the program runs.
class GridColumnFit : public QObject
{
    Q_OBJECT

public:
    // Enough rows to see what a column holds; a log of a million rows is measured as quickly.
    static constexpr int MeasuredRows = 1000;

    explicit GridColumnFit(QTableView *grid);

    // Values the column shows whole even before a row holds them.
    void setSamples(int column, const QStringList &values);
    // Takes its share of the room a wider grid has.
    void setTextColumn(int column, bool on = true);
    // May give up room down to its caption and samples when the grid is narrower.
    void setElidable(int column, bool on = true);
    // Room a button takes at the right end of the column's cells (a drop-down button): the
    // samples and rows are measured with it, so a value stays whole beside it.
    void setButtonRoom(int column, int width);
    // Names the grid's dragged widths; by default the objectName of its form and of the grid.
    void setMemoryKey(const QString &key) { m_key = key; }

    // Measures the columns anew and lays them out in the grid's width. Until the first call the
    // grid keeps the widths it has.
    void fit();

    // The grid's room may have changed (a scroll bar came or went): lays the columns out again.
    // The grid calls it from its updateGeometries(); a resize of a shown grid comes by itself.
    void viewChanged();

    // Caption and samples, margins included.
    int neededWidth(int column) const;
    // What the column opens with: its needed width, its measured rows, or the user's width.
    int naturalWidth(int column) const;
    // The natural widths of the visible columns together.
    int naturalLength() const;
    // A text shown in one of the grid's cells, with the cell's margins and grid line.
    int textWidth(const QString &text) const;

    // The room around a cell's text: the item's text margin on both sides and the grid line.
    static int cellPadding(const QTableView &grid);

    // The fit of a grid, none when it has none.
    static GridColumnFit *of(const QTableView &grid);
    // The natural length of a grid's columns, or the length they have where it has no fit.
    static int naturalLength(const QTableView &grid);
    // Forgets every dragged width (tests start from the program's start).
    static void forgetUserWidths();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Column
    {
        QStringList samples;
        bool text = false;
        bool elidable = false;
        int buttonRoom = 0;
        int natural = 0;
        int needed = 0;
    };

    void measure();
    int captionWidth(int column) const;
    int contentWidth(int column, int rows) const;
    void layOut();
    void layOutOnce();
    void userResized(int column, int oldSize, int newSize);
    QString memoryKey() const;
    Column &column(int index);
    const Column *columnAt(int index) const;

    QTableView *m_grid;
    QHash<int, Column> m_columns;
    QString m_key;
    bool m_fitted = false; // fit() was called: from then on the widths are the fit's
    bool m_laying = false;
    bool m_layAgain = false;
    int m_room = -1; // the viewport width the columns were laid out in
    bool m_dragging = false;
};
