/*
 * Lets the user edit a table in place, with signals that can refuse a cell, a move, a row or a
 * deletion. Typed text goes into the model at once, while the edit state remembers the old cell
 * text and the old row so they can be put back. Moves of the current cell pass through
 * requestMove(), which finishes the cell and, on leaving the row, commits it. Keys reach the key
 * filters before Qt handles them, from the editor through editorEvent() and from the grid through
 * event(). Deleting sets a pending edit aside and gives it back when refused.
 */
#include "EditGrid.h"

#include "CentredCheck.h"
#include "CutCellToolTip.h"
#include "GridDropButton.h"
#include "GridDropDown.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QStyledItemDelegate>

#include <algorithm>
#include <limits>

// Cell editors write through at every keystroke; the delegate also hands the editor's keys to
// the grid first, so the grid and its editor act as one control.
class EditGridDelegate : public QStyledItemDelegate
{
public:
    explicit EditGridDelegate(EditGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Without an editor, mouse events on a check box reach editorEvent() below, which hands
        // them to CentredCheck.
        if (m_grid->columnStyle(index.column()) == GridColumnStyle::CheckBox)
            return nullptr;
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        // No limit of its own: Qt's default would cut a longer cell text on opening, and the
        // first key would write the cut text back into the row.
        editor->setMaxLength(std::numeric_limits<int>::max());
        editor->setObjectName(QStringLiteral("cellEditor"));
        if (m_grid->columnStyle(index.column()) == GridColumnStyle::Password)
            editor->setEchoMode(QLineEdit::Password);
        // From here on the grid holds the editor in m_editor and listens to its typing.
        m_grid->editorCreated(editor);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Typing changes the model, and the view then calls this for the open editor. Setting the
        // same text again would throw the caret to the end in the middle of typing, so only a
        // different text is set.
        auto *line = qobject_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (line && line->text() != text)
            line->setText(text);
    }

    // The text is in the row already.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

    // The editor leaves the drop-down button its place at the cell's right end.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base class fits the editor to the cell first, then the button's width is taken off:
        // a cell 100 wide with a button of 20 leaves 80.
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        if (const int button = m_grid->m_dropButton->widthOver(index))
            editor->setGeometry(editor->geometry().adjusted(0, 0, -button, 0));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_grid->columnStyle(index.column()) == GridColumnStyle::CheckBox) {
            QStyleOptionViewItem cell(option);
            initStyleOption(&cell, index);
            CentredCheck::paint(painter, cell, m_grid);
            return;
        }
        if (m_grid->columnStyle(index.column()) != GridColumnStyle::Button) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The button is only painted; there is no widget in the cell. Its click is recognised in
        // mouseReleaseEvent().
        QStyleOptionButton button;
        button.rect = option.rect;
        button.text = index.data(Qt::DisplayRole).toString();
        button.state = option.state | QStyle::State_Raised;
        button.palette = option.palette;
        m_grid->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_grid);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (m_grid->columnStyle(index.column()) == GridColumnStyle::CheckBox && CentredCheck::isMouse(event))
            return CentredCheck::mouseEvent(event, model, option, index, m_grid);
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The grid comes first because Qt's delegate has its own handling of Escape, which would
        // close the editor without taking back the text already in the row.
        if (m_grid->editorEvent(event))
            return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    EditGrid *m_grid;
};

// Every change of the current cell, by key, mouse or code, passes the grid's checks first.
class EditGridSelectionModel : public QItemSelectionModel
{
public:
    EditGridSelectionModel(QAbstractItemModel *model, EditGrid *grid) : QItemSelectionModel(model, grid), m_grid(grid) {}

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        // m_internalMove marks moves whose checks are done. Without it, the call that
        // requestMove() makes at its end would lead back into requestMove(). Clearing the current
        // cell or setting it again is not checked.
        if (m_grid->m_internalMove || !index.isValid() || index == currentIndex()) {
            QItemSelectionModel::setCurrentIndex(index, command);
            return;
        }
        m_grid->requestMove(index, int(command));
    }

    // A click refused as a move does not select the clicked cell either.
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        // Qt's mouse press sets the current cell and the selection in two calls. The flag, set
        // when requestMove() refuses the first, stops the second.
        if (m_grid->m_moveRefused)
            return;
        QItemSelectionModel::select(selection, command);
    }
    using QItemSelectionModel::select;

private:
    EditGrid *m_grid;
};

EditGrid::EditGrid(QWidget *parent) : QTableView(parent), m_model(new EditGridModel(this))
{
    setModel(m_model);
    // setSelectionModel() does not delete the model it replaces, so the one made by setModel() is
    // fetched before and deleted after.
    QItemSelectionModel *old = selectionModel();
    setSelectionModel(new EditGridSelectionModel(m_model, this));
    delete old;
    setItemDelegate(new EditGridDelegate(this));
    m_fit = new GridColumnFit(this);
    CutCellToolTip::install(this);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No SelectedClicked: its delayed start swallows keys typed right after a click.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Edits the model passes to this handler take the same way as typing, including the checks for
    // leaving the current cell.
    m_model->setEditHandler([this](int row, int column, const QString &text) { return userEdit(row, column, text); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &EditGrid::headClick);
    m_dropButton = new GridDropButton(this);
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        connect(header, &QHeaderView::sectionResized, m_dropButton, &GridDropButton::follow);
        connect(header, &QHeaderView::sectionMoved, m_dropButton, &GridDropButton::follow);
    }
    // A reset or removed rows may take the current cell without a currentChanged.
    connect(m_model, &QAbstractItemModel::modelReset, m_dropButton, &GridDropButton::follow);
    connect(m_model, &QAbstractItemModel::rowsRemoved, m_dropButton, &GridDropButton::follow);
    verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(verticalHeader(), &QHeaderView::customContextMenuRequested, this, &EditGrid::rowHeaderMenu);
    // A reset takes away the rows that the editor and the edit state refer to. The pending edit is
    // dropped without asking beforeColUpdate or beforeUpdate.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        closeCellEditor();
        clearEditState();
    });
    // A removed row takes its pending edit with it, otherwise commitRow() would later work on an
    // index that is no longer valid.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (m_rowEditing && m_editRow.row() >= first && m_editRow.row() <= last && !m_model->isAddRow(m_editRow.row()))
            clearEditState();
    });
    // Watched at the application, since the focus can also lie in the editor, the row menu or a
    // drop-down, and moving between those is not leaving the grid.
    connect(qApp, &QApplication::focusChanged, this, &EditGrid::focusMoved);
}

EditGrid::~EditGrid()
{
    // The base class would cut this connection only in ~QObject(). A focus change while the
    // widgets are being destroyed would then call focusMoved() on members already gone.
    disconnect(qApp, nullptr, this, nullptr);
}

void EditGrid::setColumns(const QStringList &names)
{
    QList<EditGridModel::Column> columns;
    for (const QString &name : names) {
        EditGridModel::Column c;
        c.name = name;
        c.caption = name;
        columns.append(c);
    }
    // One empty slot per column; setColumnDropDown() checks its range against this list.
    // Drop-downs set for the former columns are forgotten.
    m_dropDowns = QList<QPointer<GridDropDown>>(names.size());
    m_model->setColumns(columns);
    for (int i = 0; i < names.size(); ++i)
        setColumnHidden(i, false);
    // Sent last, so that listeners find the new columns in place when they set captions, styles or
    // widths.
    emit initColumnProps();
}

// Names are compared without regard to case, and the first match wins.
int EditGrid::columnIndex(const QString &name) const
{
    const auto &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString EditGrid::columnName(int column) const
{
    return column >= 0 && column < cols() ? m_model->columns().at(column).name : QString();
}

QString EditGrid::columnCaption(int column) const
{
    return column >= 0 && column < cols() ? m_model->columns().at(column).caption : QString();
}

void EditGrid::setColumnCaption(int column, const QString &caption)
{
    if (column < 0 || column >= cols())
        return;
    this->column(column).caption = caption;
    m_model->columnChanged(column);
}

bool EditGrid::columnVisible(int column) const
{
    return column >= 0 && column < cols() && m_model->columns().at(column).visible;
}

void EditGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= cols())
        return;
    // Visibility is held twice, in the column for columnVisible() and in the view for layout and
    // firstVisibleColumn(), so both must change together.
    this->column(column).visible = visible;
    setColumnHidden(column, !visible);
    m_dropButton->follow();
}

bool EditGrid::columnLocked(int column) const
{
    return column >= 0 && column < cols() && m_model->columns().at(column).locked;
}

void EditGrid::setColumnLocked(int column, bool locked)
{
    if (column < 0 || column >= cols())
        return;
    this->column(column).locked = locked;
    m_model->columnChanged(column);
    m_dropButton->follow();
}

GridColumnStyle EditGrid::columnStyle(int column) const
{
    // A column out of range counts as a plain edit column, so callers may pass -1 from col().
    return column >= 0 && column < cols() ? m_model->columns().at(column).style : GridColumnStyle::Edit;
}

void EditGrid::setColumnStyle(int column, GridColumnStyle style)
{
    if (column < 0 || column >= cols())
        return;
    this->column(column).style = style;
    m_model->columnChanged(column);
}

GridDropDown *EditGrid::columnDropDown(int column) const
{
    // A drop-down deleted elsewhere reads as null here, because the list holds QPointers.
    return column >= 0 && column < m_dropDowns.size() ? m_dropDowns.at(column).data() : nullptr;
}

void EditGrid::setColumnDropDown(int column, GridDropDown *dropDown)
{
    if (column < 0 || column >= m_dropDowns.size())
        return;
    m_dropDowns[column] = dropDown;
    // The button is as wide as a row is high.
    m_fit->setButtonRoom(column, dropDown ? verticalHeader()->defaultSectionSize() : 0);
    m_dropButton->follow();
}

void EditGrid::addItem(const QString &line)
{
    QStringList values = line.split(m_separator);
    // The last column takes all that is left, separators included: with three columns and ";"
    // between fields, "a;b;c;d" gives "a", "b" and "c;d".
    if (cols() > 0 && values.size() > cols()) {
        const QStringList rest = values.mid(cols() - 1);
        values = values.mid(0, cols() - 1);
        values.append(rest.join(m_separator));
    }
    m_model->appendRow(values);
}

void EditGrid::addRow(const QStringList &values)
{
    m_model->appendRow(values);
}

void EditGrid::removeItem(int row)
{
    m_model->removeRowAt(row);
}

void EditGrid::removeAll()
{
    m_model->removeAll();
}

void EditGrid::setRedraw(bool on)
{
    // Only painting pauses. Rows added meanwhile go into the model straight away.
    m_redraw = on;
    setUpdatesEnabled(on);
}

void EditGrid::setCellText(int row, int column, const QString &text)
{
    m_model->setCell(row, column, text);
}

int EditGrid::row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

int EditGrid::col() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

int EditGrid::firstVisibleColumn() const
{
    for (int c = 0; c < cols(); ++c)
        if (!isColumnHidden(c))
            return c;
    return 0;
}

// Returns whether the cell is the current one afterwards. A cell that is current already counts as
// success, without checks or signals.
bool EditGrid::setCurrentCell(int row, int column)
{
    const QModelIndex target = m_model->index(row, column);
    if (!target.isValid())
        return false;
    if (target == currentIndex())
        return true;
    return requestMove(target, int(QItemSelectionModel::ClearAndSelect));
}

bool EditGrid::moveNext()
{
    // Without a current cell row() is -1, so the move aims at row 0.
    const int next = row() + 1;
    return next < m_model->rowCount() && setRow(next);
}

// Asks the checks from the inside out: first the cell, then the move, then the row. The first
// refusal ends the sequence and leaves the current cell where it is.
bool EditGrid::requestMove(const QModelIndex &target, int command)
{
    // A listener that moves the cell from within one of the checks is refused, so the checks do
    // not nest.
    if (m_moving)
        return false;
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        m_moving = true;
        bool allowed = finishCellEdit();
        if (allowed) {
            GridCancel args;
            emit beforeRowColChange(target.row(), target.column(), &args);
            allowed = !args.cancel;
        }
        // Moving from column 1 to column 2 of the same row leaves the row pending; only a change
        // of row commits it.
        if (allowed && target.row() != current.row())
            allowed = commitRow();
        m_moving = false;
        if (!allowed) {
            // Tells the selection model's select() to ignore the selection that a mouse press
            // sends next.
            m_moveRefused = true;
            return false;
        }
    }
    m_internalMove = true;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::SelectionFlags(command));
    m_internalMove = false;
    // Reports the cell that was left, not the one entered; both numbers are -1 when there was
    // none.
    emit rowColChange(current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1);
    return true;
}

// Ends the edit of the current cell. The new text is in the model already, so agreeing only clears
// the state, while refusing has to write the old text back.
bool EditGrid::finishCellEdit()
{
    if (!m_cellEditing)
        return true;
    const int column = m_cellColumn;
    GridCancel args;
    emit beforeColUpdate(column, m_cellOld, &args);
    if (args.cancel) {
        // Copied, because clearEditState() empties m_cellOld and the text is still needed for the
        // editor.
        const QString old = m_cellOld;
        m_cellEditing = false;
        m_model->setCell(row(), column, old);
        if (m_rowEditing && m_model->rowValues(row()) == m_rowBackup)
            clearEditState(); // nothing left to store
        if (m_editor && m_editor->text() != old)
            m_editor->setText(old);
        return false;
    }
    // Cleared before the signal, so that a listener which moves the cell or commits the row does
    // not have the same cell checked again.
    m_cellEditing = false;
    emit afterColUpdate(column);
    return true;
}

// Stores the pending row, and returns true as well when there is none. The cell is finished first,
// so beforeUpdate is asked about a row whose last cell has passed its own check.
bool EditGrid::commitRow()
{
    if (!finishCellEdit())
        return false;
    if (!m_rowEditing)
        return true;
    GridCancel args;
    emit beforeUpdate(&args);
    // The typed texts, the backup and the edit state all stay, so the user can go on typing or
    // press Escape.
    if (args.cancel)
        return false;
    // Read while m_editRow is still set and the row is still the add-row; both end in the lines
    // below.
    const bool inserted = m_model->isAddRow(m_editRow.row());
    if (inserted)
        m_model->commitAddRow();
    // Nothing is pending any more when the signals go out, so a listener that calls commitRow()
    // does not store the row twice.
    clearEditState();
    if (inserted)
        emit afterInsert();
    emit afterUpdate();
    return true;
}

void EditGrid::cancelRowEdit()
{
    if (!m_rowEditing)
        return;
    // Both values are copied, since clearEditState() drops them before the model is put back.
    const int editRow = m_editRow.row();
    const QStringList backup = m_rowBackup;
    clearEditState();
    if (m_model->isAddRow(editRow))
        m_model->clearAddRow();
    else
        m_model->setRowValues(editRow, backup);
    // An editor in another row shows other text and is left alone.
    if (m_editor && editRow == row())
        m_editor->setText(activeText());
}

// Copies the pending edit, then cancels it, so the model holds the stored texts while the question
// about deleting is open. Without a pending edit, the returned row stays invalid, and
// restorePendingEdit() does nothing with it.
EditGrid::PendingEdit EditGrid::takePendingEdit()
{
    PendingEdit pending;
    if (m_rowEditing) {
        pending.row = m_editRow;
        pending.typed = m_model->rowValues(m_editRow.row());
        pending.backup = m_rowBackup;
        // -1 stands for a row that is pending while none of its cells is being edited.
        pending.cellColumn = m_cellEditing ? m_cellColumn : -1;
        pending.cellOld = m_cellOld;
        pending.editorOpen = m_editor && m_editRow.row() == row();
        // Caret and typed texts are read before cancelRowEdit(), which puts the old text into the
        // editor and so moves the caret.
        pending.cursor = m_editor ? m_editor->cursorPosition() : 0;
        cancelRowEdit();
    }
    closeCellEditor();
    return pending;
}

void EditGrid::restorePendingEdit(const PendingEdit &pending)
{
    // Another delete or a reload in the meantime leaves nothing to give back.
    if (!pending.row.isValid() || m_rowEditing)
        return;
    const int editRow = pending.row.row();
    // The state is set directly instead of through setActiveText(). For the user the edit never
    // ended, so rowEditStarted and change are not sent again.
    m_model->setRowValues(editRow, pending.typed);
    m_rowEditing = true;
    m_editRow = pending.row;
    m_rowBackup = pending.backup;
    m_cellEditing = pending.cellColumn >= 0;
    m_cellColumn = pending.cellColumn;
    m_cellOld = pending.cellOld;
    if (pending.editorOpen && editRow == row()) {
        edit(currentIndex());
        if (m_editor)
            m_editor->setCursorPosition(pending.cursor); // the view selects the whole text
    }
}

// Only forgets the edit; the texts in the model stay. Whoever wants them back must copy the backup
// first and write it.
void EditGrid::clearEditState()
{
    m_rowEditing = false;
    m_editRow = QPersistentModelIndex();
    m_rowBackup.clear();
    m_cellEditing = false;
    m_cellColumn = -1;
    m_cellOld.clear();
}

// Puts a text into the current cell, whether typed, set by code or passed on by userEdit(), and
// starts the row and cell edit when needed. A cell that is neither editable nor checkable ignores
// it.
void EditGrid::setActiveText(const QString &text)
{
    const int r = row();
    const int c = col();
    const QModelIndex at = m_model->index(r, c);
    if (!at.isValid() || !(m_model->flags(at) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return;
    const QString old = m_model->cell(r, c);
    // An equal text starts no edit, so setting a cell to what it holds leaves nothing to commit.
    if (old == text)
        return;
    // The backup must be taken before the model is written below, otherwise it would hold the new
    // text.
    if (!m_rowEditing) {
        m_rowEditing = true;
        m_rowBackup = m_model->rowValues(r);
        m_editRow = QPersistentModelIndex(m_model->index(r, 0));
        emit rowEditStarted(r);
    }
    // Only the first change of a cell records its old text: when "ab" becomes "abc" and then
    // "abcd", Escape still brings back "ab".
    if (!m_cellEditing || m_cellColumn != c) {
        m_cellEditing = true;
        m_cellColumn = c;
        m_cellOld = old;
    }
    m_model->setCell(r, c, text);
    // While typing, the editor has the text already and its caret is not touched. It differs when
    // the text comes from elsewhere, such as code.
    if (m_editor && m_editor->text() != text)
        m_editor->setText(text);
    emit change();
}

bool EditGrid::userEdit(int row, int column, const QString &text)
{
    const QModelIndex target = m_model->index(row, column);
    // An edit in another cell makes that cell current first, with the same checks as a click. If
    // they refuse, the text is not written.
    if (target != currentIndex() && !setCurrentCell(row, column))
        return false;
    setActiveText(text);
    return true;
}

void EditGrid::editorCreated(QLineEdit *editor)
{
    m_editor = editor;
    // A newly made sibling widget lies on top, so the button has to be brought above the editor
    // again.
    m_dropButton->raise();
    // textEdited comes only from the user's own changes, not from setText(), so texts the grid
    // writes into the editor do not come back here.
    connect(editor, &QLineEdit::textEdited, this, [this](const QString &text) { setActiveText(text); });
}

QWidget *EditGrid::cellEditor() const
{
    return m_editor.data();
}

void EditGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == m_editor)
        m_editor = nullptr; // hidden now, deleted later: keys no longer go there
    QTableView::closeEditor(editor, hint);
}

void EditGrid::closeCellEditor()
{
    if (m_editor)
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
}

// Offers the event to the filters in the order they were added. The first to return true takes it
// and the rest do not see it; filters deleted meanwhile are skipped.
bool EditGrid::offerKey(QEvent *event)
{
    for (const QPointer<QObject> &filter : std::as_const(m_keyFilters))
        if (filter && filter->eventFilter(this, event))
            return true;
    return false;
}

// Called by the delegate before Qt's own handling of the editor's events. True means the event is
// used up, false lets the editor have it.
bool EditGrid::editorEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // The key that opened the editor is handed on to it by the grid: offered once.
        if (event != m_keyInFlight && offerKey(event))
            return true;
        break;
    default:
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Taken even when deleting is not allowed, because the line edit would otherwise delete part
    // of the text. Delete without Ctrl goes on to the editor.
    if (key->key() == Qt::Key_Delete && key->modifiers().testFlag(Qt::ControlModifier)) {
        if (m_allowDelete)
            deleteSelectedRows();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        escape();
        return true;
    }
    // Without a drop-down for an unlocked cell this is false, and the editor gets the key.
    if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier)))
        return dropDownActiveCell();
    return false;
}

bool EditGrid::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // A key the cell editor did not take arrives here as well; it was offered already.
        if (!(m_editor && QApplication::focusWidget() == m_editor)) {
            if (offerKey(event))
                return true;
            // While Qt handles the key it may open the editor and send the same event on to it;
            // the mark lets editorEvent() recognise it. The former value is put back, since this
            // function can be entered again before it returns.
            QEvent *const outer = m_keyInFlight;
            m_keyInFlight = event;
            const bool handled = QTableView::event(event);
            m_keyInFlight = outer;
            return handled;
        }
        break;
    default:
        break;
    }
    return QTableView::event(event);
}

// Goes back in two steps: the first Escape restores the cell being edited, the next one the whole
// row. After typing in column 1 and then column 2, the first brings back column 2 and the second
// column 1. None of the checks is asked.
void EditGrid::escape()
{
    if (m_cellEditing) {
        const int r = row();
        const int c = m_cellColumn;
        const QString old = m_cellOld;
        m_cellEditing = false;
        m_model->setCell(r, c, old);
        // If the cell was the only change, the row equals its backup again and nothing stays
        // pending.
        if (m_rowEditing && m_model->rowValues(r) == m_rowBackup)
            clearEditState();
        if (m_editor && m_editor->text() != old)
            m_editor->setText(old);
        emit change();
    } else {
        cancelRowEdit();
    }
    closeCellEditor();
    setFocus();
}

void EditGrid::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Delete:
        // Delete alone needs at least one fully selected row. With Ctrl it also works on the
        // current row, which deleteSelectedRows() falls back to.
        if (m_allowDelete && (ctrl || !selectionModel()->selectedRows().isEmpty())) {
            deleteSelectedRows();
            return;
        }
        break;
    case Qt::Key_Escape:
        escape();
        return;
    case Qt::Key_F4:
        // If nothing dropped down, the key goes on to the table view.
        if (dropDownActiveCell())
            return;
        break;
    case Qt::Key_Down:
        if (event->modifiers().testFlag(Qt::AltModifier) && dropDownActiveCell())
            return;
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void EditGrid::keyboardSearch(const QString &)
{
    // Typing never moves the cursor; on a locked cell it does nothing.
}

void EditGrid::mousePressEvent(QMouseEvent *event)
{
    // The flag is meant for the selection of this one press. It is cleared before, as a move
    // refused by key or code may have left it set, and after, so that later selections work.
    m_moveRefused = false;
    QTableView::mousePressEvent(event);
    m_moveRefused = false;
}

void EditGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // A press refused by the checks left another cell current, so the comparison with
    // currentIndex() below also keeps btnClick from being sent for the refused cell.
    const QModelIndex at = indexAt(event->position().toPoint());
    QTableView::mouseReleaseEvent(event);
    // The right button opens the row's menu, not the cell's button.
    if (event->button() == Qt::LeftButton && at.isValid() && at == currentIndex()
        && columnStyle(at.column()) == GridColumnStyle::Button)
        emit btnClick(at.column());
}

void EditGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_dropButton) // none yet while the constructor sets the model
        m_dropButton->follow();
}

void EditGrid::scrollContentsBy(int dx, int dy)
{
    // The base class scrolls first, so the button finds its cell at the new place.
    QTableView::scrollContentsBy(dx, dy);
    if (m_dropButton)
        m_dropButton->follow();
}

QAbstractButton *EditGrid::dropDownButton() const
{
    return m_dropButton;
}

QList<int> EditGrid::headerSelectedRows() const
{
    QList<int> rows;
    // selectedRows() gives only rows selected across all columns, so a single selected cell yields
    // an empty list.
    const QModelIndexList selected = selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    return rows;
}

void EditGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu opened by key belongs to the current cell, wherever the mouse pointer is, and appears
    // at the middle of that cell.
    const bool byMouse = event->reason() == QContextMenuEvent::Mouse;
    const QModelIndex at = byMouse ? indexAt(event->pos()) : currentIndex();
    // The right press made the clicked cell current; where a check refused that, no menu.
    if (!at.isValid() || at.row() != row())
        return;
    const QList<int> selected = headerSelectedRows();
    const QPoint where = byMouse ? event->globalPos() : viewport()->mapToGlobal(visualRect(at).center());
    // If the clicked row is part of the selected rows, the menu is for all of them, otherwise for
    // that row alone.
    showRowMenu(selected.contains(at.row()) ? selected : QList<int>{at.row()}, where);
}

void EditGrid::rowHeaderMenu(const QPoint &pos)
{
    // The result is -1 beside the rows, for instance below the last one.
    const int clicked = verticalHeader()->logicalIndexAt(pos);
    if (clicked < 0)
        return;
    QList<int> rows = headerSelectedRows();
    if (!rows.contains(clicked)) {
        // As a left click on the header: the row becomes current and selected, through the checks.
        const bool moved = setCurrentCell(clicked, qMax(col(), firstVisibleColumn()));
        // A click on the header does not pass through mousePressEvent(), which normally clears the
        // flag after a refusal, so it is cleared here.
        m_moveRefused = false;
        if (!moved)
            return;
        // setCurrentCell() selected only the one cell; this widens the selection to the row.
        selectionModel()->select(m_model->index(clicked, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        rows = {clicked};
    }
    showRowMenu(rows, verticalHeader()->viewport()->mapToGlobal(pos));
}

void EditGrid::showRowMenu(const QList<int> &rows, const QPoint &globalPos)
{
    if (!m_allowDelete || rows.isEmpty())
        return;
    if (!m_rowMenu) {
        m_rowMenu = new QMenu(this);
        m_rowMenu->setObjectName(QStringLiteral("rowMenu"));
        m_deleteRowAction = m_rowMenu->addAction(QStringLiteral("Zeile löschen"));
        connect(m_deleteRowAction, &QAction::triggered, this, [this] {
            QList<int> rows;
            // The indexes are persistent, so they follow their rows if others are added or removed
            // while the menu is open. Rows that vanished are left out.
            for (const QPersistentModelIndex &index : std::as_const(m_menuRows))
                if (index.isValid())
                    rows.append(index.row());
            m_menuRows.clear();
            deleteRows(rows);
        });
    }
    // The menu and its action are reused, so the rows of the last opening are replaced.
    m_menuRows.clear();
    bool somethingToDrop = false;
    for (int r : rows) {
        m_menuRows.append(QPersistentModelIndex(m_model->index(r, 0)));
        // An add-row nobody typed in holds nothing to drop.
        somethingToDrop = somethingToDrop || !m_model->isAddRow(r) || editingRow() == r;
    }
    // With only an untouched add-row the entry is shown but greyed out.
    m_deleteRowAction->setEnabled(somethingToDrop);
    m_rowMenu->popup(globalPos);
}

// Deletes the rows after asking beforeDelete and, unless a listener turned it off, the prompt.
// Returns false when deleting is not allowed, no valid row is left or one of them refuses.
bool EditGrid::deleteRows(QList<int> rows)
{
    if (!m_allowDelete)
        return false;
    // Sorted, without duplicates or rows out of range: {4, 2, 4, 9} in a grid of 6 rows becomes
    // {2, 4}. The prompt's count and the removal from the back rely on this.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= m_model->rowCount(); }),
               rows.end());
    if (rows.isEmpty())
        return false;
    // The question is about the rows as stored; a refused delete gives the typing back.
    const PendingEdit pending = takePendingEdit();
    // Holds the rows only while the question is open.
    m_deleting = rows;
    GridDeleteArgs args;
    emit beforeDelete(&args);
    // The prompt comes after the listeners, so the user is not asked about a deletion that is
    // refused already.
    if (!args.cancel && args.dispPromptMsg && m_deletePrompt && !m_deletePrompt(int(rows.size())))
        args.cancel = true;
    m_deleting.clear();
    if (args.cancel) {
        restorePendingEdit(pending);
        return false;
    }
    // Read before the removal, which may take the current cell away.
    const int column = qMax(col(), firstVisibleColumn());
    // From the back, so the remaining numbers stay right: removing row 4 leaves row 2 in place,
    // while removing row 2 first would turn row 4 into row 3.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        // The add-row is emptied rather than removed.
        if (m_model->isAddRow(*it))
            m_model->clearAddRow();
        else
            m_model->removeRowAt(*it);
    }
    // The cursor stays where the first deleted row was: on the row that slid up.
    const QModelIndex next = m_model->index(qMin(rows.first(), m_model->rowCount() - 1), column);
    // After deleting the last rows this is the new last row. With no rows left the index is
    // invalid and the cursor is not set.
    if (next.isValid()) {
        // The move skips the checks: the pending edit was cancelled before the question, so there
        // is nothing to finish or commit.
        m_internalMove = true;
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
        m_internalMove = false;
    }
    emit afterDelete();
    return true;
}

bool EditGrid::deleteSelectedRows()
{
    QList<int> rows = headerSelectedRows();
    // Without a fully selected row the current one is meant.
    if (rows.isEmpty() && row() >= 0)
        rows.append(row());
    return deleteRows(rows);
}

void EditGrid::setAllowAddNew(bool on)
{
    // A half-typed new row is given up before its add-row disappears, while it can still be found
    // and emptied.
    if (!on && m_rowEditing && m_model->isAddRow(m_editRow.row()))
        cancelRowEdit();
    m_model->setAddRowShown(on);
}

void EditGrid::setAllowUpdate(bool on)
{
    m_model->setUpdatable(on);
    m_dropButton->follow();
}

QColor EditGrid::foreColor() const
{
    return palette().color(QPalette::Text);
}

void EditGrid::setForeColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void EditGrid::setLayoutFixed(bool fixed)
{
    m_layoutFixed = fixed;
    // Column widths can be dragged in either case; a fixed layout locks the row heights and the
    // order of the columns.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
    horizontalHeader()->setSectionsMovable(!fixed);
}

QRect EditGrid::checkBoxRect(int row, int column) const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.rect = visualRect(m_model->index(row, column));
    return CentredCheck::rect(option, this);
}

bool EditGrid::dropDownActiveCell()
{
    // Without a current cell col() is -1, which gives no drop-down. A false result tells the key
    // handlers to pass the key on.
    GridDropDown *dropDown = columnDropDown(col());
    if (!dropDown || columnLocked(col()))
        return false;
    dropDown->dropDown(this);
    return true;
}

void EditGrid::addKeyFilter(QObject *filter)
{
    // A filter added twice is kept once, so it does not get the same key two times.
    if (filter && !m_keyFilters.contains(filter))
        m_keyFilters.append(filter);
}

void EditGrid::removeKeyFilter(QObject *filter)
{
    m_keyFilters.removeAll(filter);
}

bool EditGrid::ownsWidget(QWidget *widget) const
{
    if (!widget)
        return false;
    // isAncestorOf() stops at window borders, and the row menu is a window of its own, so it has
    // to be asked separately. The same goes for drop-downs below.
    if (widget == this || isAncestorOf(widget) || (m_rowMenu && (widget == m_rowMenu || m_rowMenu->isAncestorOf(widget))))
        return true;
    for (const QPointer<GridDropDown> &dropDown : m_dropDowns)
        if (dropDown && (widget == dropDown || dropDown->isAncestorOf(widget)))
            return true;
    return false;
}

void EditGrid::focusMoved(QWidget *, QWidget *to)
{
    const bool inside = ownsWidget(to);
    // The focus may leave for no widget at all while a popup closes; that is no leave.
    if (!to)
        return;
    // Only crossing the grid's border counts: going from the grid to its cell editor stays inside
    // and sends nothing.
    if (inside == m_focusInside)
        return;
    // Stored before the signal, so a listener that moves the focus is compared with the new state.
    m_focusInside = inside;
    if (inside)
        emit gotFocus();
    else
        emit lostFocus();
}

void EditGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_fit) // none yet while the constructor sets the model
        m_fit->viewChanged();
    // Follows after the column fit, so the button is placed by the widths as they then stand.
    if (m_dropButton)
        m_dropButton->follow();
}
