#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QVector>

// Cells of a read-only sheet: text and a fill pattern with two colours per cell, one heading
// per column and per row. Addresses are 0-based here; SheetGrid speaks the 1-based sheet.
class SheetGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        PatternRole = Qt::UserRole + 1, // int: 0 unpainted, 1 solid, 4 hatched
        ForeColorRole,                  // QColor
        BackColorRole,                  // QColor
    };

    struct Cell
    {
        QString text;
        int pattern = 0;
        QColor fore;
        QColor back;
    };

    explicit SheetGridModel(QObject *parent = nullptr);

    void setShape(int rows, int columns);
    void setColumnHeading(int column, const QString &text);
    void setRowHeading(int row, const QString &text);
    QString columnHeading(int column) const;
    QString rowHeading(int row) const;

    void setText(int row, int column, const QString &text);
    void setPattern(int row, int column, int pattern, const QColor &fore, const QColor &back);
    void clearCell(int row, int column);
    const Cell &cell(int row, int column) const;

    // While redrawing is off, cell changes are collected and announced once when it is
    // switched on again: painting a month sets a few thousand cells.
    void setRedraw(bool on);
    bool redraw() const { return m_redraw; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool contains(int row, int column) const;
    Cell &at(int row, int column) { return m_cells[row * m_columns + column]; }
    void changed(int row, int column);

    int m_rows = 0;
    int m_columns = 0;
    QVector<Cell> m_cells;
    QVector<QString> m_columnHeadings;
    QVector<QString> m_rowHeadings;
    bool m_redraw = true;
    bool m_dirty = false;
};
