/*
 * Offers a StaffCombo built on a plain QComboBox, with its rows in a QStandardItemModel shown as a
 * table. User edits reach complete, which chooses the matching row and marks the letters it added,
 * while row finds the person again from the text whenever it is asked. m_lastTyped links one edit
 * to the next, so that complete can tell growing text from shrinking.
 */
#include "TypeAheadStaffCombo.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>

TypeAheadStaffCombo::TypeAheadStaffCombo(const QStringList &columns, QWidget *parent)
    : QComboBox(parent), m_columns(columns), m_model(new QStandardItemModel(0, int(columns.size()), this))
{
    m_model->setHorizontalHeaderLabels(columns);
    setModel(m_model);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    auto *view = new QTableView(this);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    setView(view);
    // QComboBox's built-in completer would act on the same keystrokes as complete, so it is
    // removed.
    setCompleter(nullptr);
    // textEdited reports user edits only, so the setText in complete does not trigger it again.
    connect(lineEdit(), &QLineEdit::textEdited, this, &TypeAheadStaffCombo::complete);
}

void TypeAheadStaffCombo::complete(const QString &typed)
{
    // Only a text that grew is completed: Backspace and Delete must be able to shorten it.
    const bool grew = typed.size() > m_lastTyped.size();
    // Holds what was typed, not the completed entry: after M became Maier, typing a over the
    // marked rest gives Ma, which is longer than M and is completed again.
    m_lastTyped = typed;
    if (!grew || typed.isEmpty())
        return;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QString entry = m_model->index(r, 0).data().toString();
        if (entry.startsWith(typed, Qt::CaseInsensitive)) {
            // Silences the combo's own signals, so its listeners are not told of a row chosen in
            // the middle of typing.
            const QSignalBlocker block(this);
            setCurrentIndex(r);
            lineEdit()->setText(entry);
            // With Ma typed and Maier found, the selection starts at 2 and spans 3 letters, so the
            // next key replaces the suggested rest.
            lineEdit()->setSelection(int(typed.size()), int(entry.size() - typed.size()));
            return;
        }
    }
}

void TypeAheadStaffCombo::removeAll()
{
    m_model->removeRows(0, m_model->rowCount());
    setCurrentIndex(-1);
    clearEditText();
}

void TypeAheadStaffCombo::addRow(const QStringList &fields)
{
    QList<QStandardItem *> items;
    for (int c = 0; c < m_columns.size(); ++c) {
        // Missing fields become empty cells, so a row always has as many cells as there are
        // columns.
        auto *item = new QStandardItem(c < fields.size() ? fields.at(c) : QString());
        item->setEditable(false);
        items << item;
    }
    m_model->appendRow(items);
    // A QComboBox makes the first row added to an empty list current; the reset keeps a person
    // from being chosen unasked.
    setCurrentIndex(-1);
}

int TypeAheadStaffCombo::row() const
{
    const QString typed = currentText();
    if (typed.isEmpty())
        return -1;
    const int current = currentIndex();
    // The chosen row wins while the text still names it, which keeps the right person when several
    // share a surname.
    if (current >= 0 && itemText(current).compare(typed, Qt::CaseInsensitive) == 0)
        return current;
    // Compares the whole entry, case ignored, so a mere beginning of a name gives -1.
    return findText(typed, Qt::MatchFixedString);
}

QString TypeAheadStaffCombo::columnText(int row, const QString &column) const
{
    const int c = int(m_columns.indexOf(column));
    if (row < 0 || row >= m_model->rowCount() || c < 0)
        return QString();
    return m_model->index(row, c).data().toString();
}

int TypeAheadStaffCombo::rowCount() const
{
    return m_model->rowCount();
}
