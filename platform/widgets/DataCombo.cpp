/*
 * Keeps the typed text, Qt's list index and the combo's own current row apart, so that filling or
 * changing the list does not disturb the edit field. Changes of rows or index run inside
 * keepingEditText(), which puts text, caret and selection back afterwards. Such a change can emit
 * currentIndexChanged, whose handler writes m_row, so the methods that must hold a certain row
 * assign m_row after the change. The text and selection methods work straight on the line edit and
 * leave the row alone.
 */
#include "DataCombo.h"

#include "KeyHook.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

DataCombo::DataCombo(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(0, 1, this))
{
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    auto *view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    setModel(m_model);
    setView(view);
    setModelColumn(0);
    m_hook = KeyHook::of(this);
    // Takes over picks from the list and the arrow keys. It also runs for index changes made by
    // the methods below, since only the line edit's signals are blocked there.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { m_row = index; });
}

// Qt writes the current entry into the edit field when the index changes, so the state is read
// before the change. The blocked signals keep listeners from seeing the text go and come back.
template <typename Change>
void DataCombo::keepingEditText(Change &&change)
{
    const QString text = lineEdit()->text();
    const int start = SelStart();
    const int length = SelLength();
    const QSignalBlocker blocker(lineEdit());
    change();
    // QLineEdit::setText() also clears the undo history, so an unchanged text is not set again.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    // The caret goes first, because setCursorPosition() removes a selection.
    lineEdit()->setCursorPosition(start);
    if (length > 0)
        lineEdit()->setSelection(start, length);
}

void DataCombo::setColumns(const QStringList &captions)
{
    m_model->setColumnCount(qMax(1, static_cast<int>(captions.size())));
    m_model->setHorizontalHeaderLabels(captions);
}

int DataCombo::columns() const
{
    return m_model->columnCount();
}

void DataCombo::setEntryColumn(int column)
{
    // With three columns, 5 becomes 2 and -1 becomes 0.
    keepingEditText([&] { setModelColumn(qBound(0, column, columns() - 1)); });
}

void DataCombo::addRow(const QStringList &values)
{
    QList<QStandardItem *> items;
    // Values beyond the last column are dropped.
    for (int c = 0; c < m_model->columnCount(); ++c)
        items << new QStandardItem(c < values.size() ? values.at(c) : QString());
    const int row = m_row;
    const bool wasEmpty = rows() == 0;
    // The first row of an empty combo would otherwise become current and replace the text.
    keepingEditText([&] {
        m_model->appendRow(items);
        if (wasEmpty)
            setCurrentIndex(-1);
    });
    m_row = row;
}

void DataCombo::addRow(const QString &entry)
{
    // With entry column 2, "x" becomes {"", "", "x"}.
    QStringList values;
    for (int c = 0; c < entryColumn(); ++c)
        values << QString();
    addRow(values << entry);
}

void DataCombo::removeRow(int row)
{
    if (row < 0 || row >= rows())
        return;
    int current = m_row;
    keepingEditText([&] {
        m_model->removeRow(row);
        // With row 3 current, removing row 1 gives 2, removing row 5 leaves 3, and removing row 3
        // gives -1.
        current = current == row ? -1 : (current > row ? current - 1 : current);
        if (currentIndex() != current)
            setCurrentIndex(current);
    });
    m_row = current;
}

void DataCombo::removeAllRows()
{
    keepingEditText([&] {
        m_model->removeRows(0, m_model->rowCount());
        setCurrentIndex(-1);
    });
    m_row = -1;
}

QString DataCombo::columnText(int row, int column) const
{
    const QModelIndex index = m_model->index(row, column);
    return index.isValid() ? index.data().toString() : QString();
}

void DataCombo::setRow(int row)
{
    const int valid = row >= 0 && row < rows() ? row : -1;
    // The list marks the row too, so the arrow keys go on from it.
    if (currentIndex() != valid)
        keepingEditText([&] { setCurrentIndex(valid); });
    m_row = valid;
}

QString DataCombo::columnValue(int column) const
{
    return m_row < 0 ? QString() : columnText(m_row, column);
}

int DataCombo::shownRow() const
{
    // The current row is tried first, so that among equal entries the chosen one wins: if rows 1
    // and 4 read the same and 4 is current, the answer is 4.
    const QString shown = Text();
    if (m_row >= 0 && entryText(m_row) == shown)
        return m_row;
    for (int row = 0; row < rows(); ++row) {
        if (entryText(row) == shown)
            return row;
    }
    return -1;
}

QString DataCombo::Text() const
{
    return lineEdit()->text();
}

void DataCombo::setText(const QString &text)
{
    lineEdit()->setText(text);
}

int DataCombo::SelStart() const
{
    // selectionStart() is -1 without a selection, so the caret position stands in.
    return lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() : lineEdit()->cursorPosition();
}

void DataCombo::setSelStart(int start)
{
    lineEdit()->setCursorPosition(qBound(0, start, static_cast<int>(Text().size())));
}

int DataCombo::SelLength() const
{
    return lineEdit()->selectionLength();
}

void DataCombo::setSelLength(int length)
{
    const int start = SelStart();
    // With 5 characters and a start of 3, a length of 10 selects 2.
    const int available = static_cast<int>(Text().size()) - start;
    const int n = qBound(0, length, qMax(0, available));
    if (n == 0)
        lineEdit()->setCursorPosition(start);
    else
        lineEdit()->setSelection(start, n);
}

QColor DataCombo::BackColor() const
{
    return lineEdit()->palette().color(QPalette::Base);
}

void DataCombo::setBackColor(const QColor &color)
{
    QPalette palette = lineEdit()->palette();
    palette.setColor(QPalette::Base, color);
    lineEdit()->setPalette(palette);
    QPalette own = this->palette();
    own.setColor(QPalette::Base, color);
    setPalette(own);
}

void DataCombo::showPopup()
{
    auto *table = qobject_cast<QTableView *>(view());
    if (table) {
        table->resizeColumnsToContents();
        // Room for the scroll bar is counted whether or not it shows.
        int width = table->frameWidth() * 2 + table->verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < columns(); ++c)
            width += table->columnWidth(c);
        table->setMinimumWidth(qMax(width, this->width()));
    }
    QComboBox::showPopup();
}

void DataCombo::clearListSelection()
{
    keepingEditText([&] { setCurrentIndex(-1); });
    m_row = -1;
}
