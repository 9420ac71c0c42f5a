#pragma once

#include "EditGridTypes.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

// Rows of the editable grid, held as texts, plus the add-row below the last row while adding
// is allowed. Writes by the user come in through setData and go to the edit handler (the grid
// decides what an edit means); writes by code use setCell and raise nothing but dataChanged.
class EditGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString name;
        QString caption;
        bool visible = true;
        bool locked = false;
        GridColumnStyle style = GridColumnStyle::Edit;
    };

    // (row, column, new text) for a change the user made through the view.
    using EditHandler = std::function<bool(int, int, const QString &)>;

    explicit EditGridModel(QObject *parent = nullptr);

    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    Column &column(int index) { return m_columns[index]; }
    void columnChanged(int index);

    // Rows held, without the add-row.
    int rows() const { return int(m_rows.size()); }
    bool hasAddRow() const { return m_addRowShown; }
    void setAddRowShown(bool shown);
    void setUpdatable(bool on);
    bool updatable() const { return m_updatable; }
    bool isAddRow(int row) const { return m_addRowShown && row == rows(); }

    QString cell(int row, int column) const;
    QStringList rowValues(int row) const;
    void setCell(int row, int column, const QString &text);
    void setRowValues(int row, const QStringList &values);
    void appendRow(const QStringList &values);
    void removeRowAt(int row);
    void removeAll();
    // The add-row becomes an ordinary row; a fresh empty add-row appears below it.
    void commitAddRow();
    void clearAddRow();

    void setEditHandler(EditHandler handler) { m_editHandler = std::move(handler); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList normalized(const QStringList &values) const;
    bool isCell(const QModelIndex &index) const;

    QList<Column> m_columns;
    QList<QStringList> m_rows;
    QStringList m_addRow;
    bool m_addRowShown = false;
    bool m_updatable = true;
    EditHandler m_editHandler;
};
