#pragma once

#include "LineStore.h"

#include <QAbstractTableModel>
#include <QStringList>

// Model of an unbound grid filled line by line. While redrawing is off, lines are collected
// silently (views see no rows) and the view learns of them once, when redrawing is switched on
// again.
class DataGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DataGridModel(QObject *parent = nullptr);

    void setColumns(const QStringList &captions);
    void setFieldSeparator(const QString &separator) { m_separator = separator; }
    QString fieldSeparator() const { return m_separator; }

    void setRedraw(bool on);
    bool redraw() const { return m_redraw; }
    void removeAll();
    void addItem(const QString &line);
    QString cellText(int row, int column) const;
    int lineCount() const { return int(m_lines.size()); }
    std::size_t storeBytes() const { return m_lines.bytes(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_captions;
    QString m_separator = QStringLiteral("\t");
    LineStore m_lines;
    bool m_redraw = true;
};
