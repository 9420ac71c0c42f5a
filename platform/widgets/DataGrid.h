#pragma once

#include "DataGridModel.h"
#include "GridColumnFit.h"
#include "GridPlace.h"

#include <QTableView>

// A grid in unbound mode: columns with captions, lines added as one text split at the field
// separator, a redraw switch for bulk filling. Editing features come with the editors.
//
// Lines added with a key keep the user's place over a refill (GridPlace): the selected rows and
// the rows in view are found again by their keys. A refill with the rows shown already changes
// nothing on the screen.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const { return m_caption; }
    void setColumns(const QStringList &captions);
    int columnCount() const { return m_model->columnCount(); }
    QString columnCaption(int column) const;

    void setFieldSeparator(const QString &separator) { m_model->setFieldSeparator(separator); }
    QString fieldSeparator() const { return m_model->fieldSeparator(); }

    void setRedraw(bool on);
    bool redraw() const { return m_model->redraw(); }
    void removeAll() { m_model->removeAll(); }
    void addItem(const QString &line) { m_model->addItem(line); }
    void addItem(const QString &line, qint64 key) { m_model->addItem(line, key); }
    void refresh() { viewport()->update(); }

    // Rows held, also while redrawing is off.
    int rows() const;
    QString cellText(int row, int column) const { return m_model->cellText(row, column); }
    DataGridModel *gridModel() const { return m_model; }
    // Column widths by caption, samples and rows; the columns are measured again each time
    // redrawing comes back on after a bulk filling.
    GridColumnFit &columnFit() const { return *m_fit; }

protected:
    void updateGeometries() override;

private:
    DataGridModel *m_model;
    GridColumnFit *m_fit = nullptr;
    GridPlace m_place;
    QString m_caption;
};
