#pragma once

#include "LineStore.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// Model of an unbound grid filled line by line. While redrawing is off, views keep the rows they
// show and new lines are collected aside; when redrawing comes back on, the views learn of them
// in one reset, or not at all when they are the rows shown already.
//
// A line may carry a key (an event's ID): a grid whose lines all have one finds its rows again
// after a refill (DataGrid keeps the user's place by them).
class DataGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DataGridModel(QObject *parent = nullptr);

    void setColumns(const QStringList &captions);
    void setFieldSeparator(const QString &separator) { m_separator = separator; }
    QString fieldSeparator() const { return m_separator; }

    // True when switching on brought rows other than those shown.
    bool setRedraw(bool on);
    bool redraw() const { return m_redraw; }
    void removeAll();
    void addItem(const QString &line);
    void addItem(const QString &line, qint64 key);
    // Rows held, also while redrawing is off (then those collected so far).
    QString cellText(int row, int column) const;
    int lineCount() const;
    std::size_t storeBytes() const { return m_shown.lines.bytes() + m_collected.lines.bytes() + m_probe.bytes(); }

    // Keys of the rows shown.
    bool keyed() const { return m_shown.keyed && m_shown.lines.size() > 0; }
    qint64 key(int row) const { return m_shown.keys[std::size_t(row)]; }
    // The shown row with that key, -1 when none has it.
    int rowOfKey(qint64 key) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Rows
    {
        LineStore lines;
        std::vector<qint64> keys;
        bool keyed = true; // every line came with a key

        void clear();
        void release();
        bool same(const Rows &other) const;
        void swap(Rows &other) noexcept;
    };

    // A refill while redrawing is off: after removeAll() the new lines are first only compared
    // with those shown (Matching); the first that differs, or a line added without removeAll(),
    // starts a copy of their own (Collecting).
    enum class Fill { None, Matching, Collecting };

    const Rows &held() const { return m_fill == Fill::Collecting ? m_collected : m_shown; }
    bool matchesNext(const QString &line, bool hasKey, qint64 key);
    void startCollecting(std::size_t shownLines);
    void append(Rows &rows, const QString &line, bool hasKey, qint64 key);
    void add(const QString &line, bool hasKey, qint64 key);

    QStringList m_captions;
    QString m_separator = QStringLiteral("\t");
    Rows m_shown;
    Rows m_collected;
    LineStore m_probe; // one line, to compare with the one shown
    Fill m_fill = Fill::None;
    std::size_t m_matched = 0;
    bool m_redraw = true;
};
