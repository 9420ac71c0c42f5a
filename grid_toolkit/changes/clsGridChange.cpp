/*
 * Records what the user does to the rows of a bound grid in five record sets that share the grid's
 * columns as fields. Binding a grid creates the sets and connects its signals. The start of a row
 * edit stores the former values, the commit files the row as inserted or changed, and a delete
 * moves it to the deleted rows. A record is found again through a filter text built from the key
 * columns, or from the filled cells when the grid has none. Empty key cells receive generated own
 * keys, by which later events recognise a new row.
 */
#include "clsGridChange.h"

#include "EditGrid.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "RuntimeError.h"

namespace {

const QString AND = QStringLiteral(" AND ");

// A field that InsertRecord left unset is null and reads here like an empty cell.
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// Field Name with the value O'Neil gives [Name] = 'O''Neil'.
QString term(const QString &field, const QString &value)
{
    return QStringLiteral("[%1] = '%2'").arg(field, clsGridChange::SaveStringValue(value));
}

}

// Recording is on from the start, but the handlers have nothing to write to until a grid is bound
// and the sets are open.
clsGridChange::clsGridChange()
{
    Procedure proc("[clsGridChange] Private Sub Class_Initialize()");
    proc.run([&] {
        m_lngOwnKey = 1;
        m_blnActive = true;
        m_lngLastRow = -1;
    });
}

clsGridChange::~clsGridChange()
{
    Procedure proc("[clsGridChange] Private Sub Class_Terminate()");
    proc.run([&] {
        // The connections go first, so no grid signal reaches a handler while the sets are being
        // closed.
        for (const auto &c : std::as_const(m_connections))
            disconnect(c);
        KillRecordset(m_rsChanged);
        KillRecordset(m_rsDeleted);
        KillRecordset(m_rsInsert);
        KillRecordset(m_rsBeforeUpdate);
        KillRecordset(m_rsUnchanged);
    });
}

// Binding drops everything recorded for the former grid; nullptr just unbinds and leaves the sets
// closed and without fields. The own-key counter and the own keys already given out carry over to
// the next grid.
void clsGridChange::Grid(EditGrid *ctlGrid)
{
    Procedure proc("[clsGridChange] Public Property Set Grid(ctlGrid As SSOleDBGrid)", {CallParam::object("ctlGrid")});
    proc.run([&] {
        for (const auto &c : std::as_const(m_connections))
            disconnect(c);
        m_connections.clear();
        M_ctlGrid = ctlGrid;
        // An insert announced by the former grid must not mark the first update of the new one.
        m_blnInsertPending = false;
        Recordset *sets[] = {&m_rsChanged, &m_rsDeleted, &m_rsInsert, &m_rsBeforeUpdate, &m_rsUnchanged};
        for (Recordset *set : sets) {
            KillRecordset(*set);
            *set = Recordset(); // the fields of the newly bound grid, whatever was bound before
        }
        if (!ctlGrid)
            return;
        // Fields are appended in column order, so field c is column c; RemoveInsertRecords reads
        // the record by that index.
        for (int c = 0; c < ctlGrid->cols(); ++c)
            for (Recordset *set : sets)
                set->appendField(ctlGrid->columnName(c), QMetaType::QString);
        for (Recordset *set : sets)
            set->open();
        // The keys the rows came with: own keys given out later never equal one of them.
        m_loadedKeys.clear();
        const QList<int> keys = keyColumns();
        for (int r = 0; r < ctlGrid->rows(); ++r)
            for (int c : keys)
                m_loadedKeys.insert(ctlGrid->cellText(r, c));
        m_connections = {
            connect(ctlGrid, &EditGrid::rowEditStarted, this, &clsGridChange::M_ctlGrid_RowEditStarted),
            connect(ctlGrid, &EditGrid::afterInsert, this, &clsGridChange::M_ctlGrid_AfterInsert),
            connect(ctlGrid, &EditGrid::afterUpdate, this, &clsGridChange::M_ctlGrid_AfterUpdate),
            connect(ctlGrid, &EditGrid::beforeDelete, this, &clsGridChange::M_ctlGrid_BeforeDelete),
            connect(ctlGrid, &EditGrid::gotFocus, this, &clsGridChange::M_ctlGrid_GotFocus),
        };
        // An edit already under way when binding gets its before-image now.
        if (ctlGrid->isRowEditing())
            M_ctlGrid_RowEditStarted(ctlGrid->editingRow());
    });
}

EditGrid *clsGridChange::grid() const
{
    return M_ctlGrid;
}

// A key column is one that is hidden and not locked, so a hidden column that is no key has to be
// locked. The list is worked out anew on each call, and hiding or locking a column later changes
// how rows are identified.
QList<int> clsGridChange::keyColumns() const
{
    QList<int> keys;
    if (!M_ctlGrid)
        return keys;
    for (int c = 0; c < M_ctlGrid->cols(); ++c)
        if (!M_ctlGrid->columnVisible(c) && !M_ctlGrid->columnLocked(c))
            keys.append(c);
    return keys;
}

// A row is new as long as each key cell is empty or holds an own key. Keys "1New" and "" mean new;
// "1New" and "17" mean a stored row, because one foreign key is enough. A grid without key columns
// has only new rows by this test.
bool clsGridChange::isNewRow(const QStringList &values) const
{
    const QList<int> keys = keyColumns();
    if (keys.isEmpty())
        return true;
    for (int c : keys)
        if (!values.value(c).isEmpty() && !m_ownKeys.contains(values.value(c)))
            return false;
    return true;
}

// Keys ID 7 and Pos 2 give [ID] = '7' AND [Pos] = '2'. The result is empty when a key cell is
// empty or there are no key columns, and removeFirstMatch takes that as no match.
QString clsGridChange::keyFindString(const QStringList &values) const
{
    const QList<int> keys = keyColumns();
    QStringList terms;
    for (int c : keys) {
        if (values.value(c).isEmpty())
            return QString(); // a row is found only by every key
        terms.append(term(M_ctlGrid->columnName(c), values.value(c)));
    }
    return terms.join(AND);
}

// Empty cells add no term, so the match rests on the filled columns alone.
QString clsGridChange::valuesFindString(const QStringList &values) const
{
    QStringList terms;
    for (int c = 0; c < values.size() && c < M_ctlGrid->cols(); ++c)
        if (!values.at(c).isEmpty())
            terms.append(term(M_ctlGrid->columnName(c), values.at(c)));
    return terms.join(AND);
}

bool clsGridChange::removeFirstMatch(Recordset &set, const QString &findString)
{
    // An empty find string names no row. Refusing it here lets callers pass the result of the
    // find-string methods on unchecked.
    if (findString.isEmpty() || set.recordCount() == 0)
        return false;
    set.moveFirst();
    set.setFilter(findString);
    const bool found = set.recordCount() > 0;
    if (found)
        set.deleteRecord();
    // Lifted whether or not there was a hit, because the other methods take recordCount as the
    // count of the whole set.
    set.clearFilter();
    return found;
}

void clsGridChange::M_ctlGrid_RowEditStarted(int row)
{
    Procedure proc("[clsGridChange] Private Sub M_ctlGrid_RowEditStarted(ByVal Row As Long)", {{"Row", row}});
    proc.run([&] {
        if (!M_ctlGrid || !m_rsBeforeUpdate.isOpen())
            return;
        // Emptied first, so the set holds one record at most: the row as it was before this edit.
        // This happens even while Active is off.
        ClearBeforeUpdateRecords();
        InsertSaveRecord(m_rsBeforeUpdate, M_ctlGrid->rowBeforeEdit());
        m_lngLastRow = row;
    });
}

// Only leaves a mark; the AfterUpdate that follows takes it and files the row.
void clsGridChange::M_ctlGrid_AfterInsert()
{
    Procedure proc("[clsGridChange] Private Sub M_ctlGrid_AfterInsert(RtnDispErrMsg As Integer)");
    proc.run([&] { m_blnInsertPending = true; });
}

void clsGridChange::M_ctlGrid_AfterUpdate()
{
    Procedure proc("[clsGridChange] Private Sub M_ctlGrid_AfterUpdate(RtnDispErrMsg As Integer)");
    proc.run([&] {
        const bool insertedByGrid = m_blnInsertPending;
        // Cleared before the early return, so an insert made while recording is off does not mark
        // a later update.
        m_blnInsertPending = false;
        if (!m_blnActive || !M_ctlGrid || !m_rsInsert.isOpen())
            return;
        const int row = M_ctlGrid->row();
        const QStringList values = M_ctlGrid->rowValues(row);
        const bool keyed = !keyColumns().isEmpty();
        if (!keyed) {
            // Without a key only the row's former values can find its record.
            const QString former = m_rsBeforeUpdate.recordCount() > 0 ? MakeFindString(m_rsBeforeUpdate) : QString();
            if (!insertedByGrid && removeFirstMatch(m_rsChanged, former)) {
                InsertRecord(m_rsChanged, row);
                return;
            }
            // The earlier record goes out before the new one goes in, so the row stands in the set
            // once: committed as A, 1 and then edited to A, 2, it leaves only A, 2.
            removeFirstMatch(m_rsInsert, former);
            InsertRecord(m_rsInsert, row);
            ClearBeforeUpdateRecords();
            return;
        }
        // Built from the values read before InsertRecord fills in own keys. A fresh row with an
        // empty key therefore removes nothing, while a row already holding "1New" replaces its
        // earlier record.
        const QString find = keyFindString(values);
        if (isNewRow(values)) {
            removeFirstMatch(m_rsInsert, find); // the row recorded before under its own key
            InsertRecord(m_rsInsert, row);
            // Has to come right after InsertRecord, since it reads the record m_rsInsert currently
            // stands on.
            RemoveInsertRecords();
            ClearBeforeUpdateRecords();
            return;
        }
        if (removeFirstMatch(m_rsChanged, find)) {
            InsertRecord(m_rsChanged, row); // the Unchanged set keeps the values before the first change
            return;
        }
        // The first change to a stored row writes two records: the new values to Changed and the
        // values from before the edit to Unchanged. When no former values are at hand, the
        // Unchanged record is stored empty.
        InsertRecord(m_rsChanged, row);
        m_rsUnchanged.addNew();
        if (m_rsBeforeUpdate.recordCount() > 0) {
            m_rsBeforeUpdate.moveFirst();
            CopyRecord(m_rsBeforeUpdate, m_rsUnchanged);
        } else {
            m_rsUnchanged.update();
        }
    });
}

void clsGridChange::M_ctlGrid_BeforeDelete(GridDeleteArgs *args)
{
    Procedure proc("[clsGridChange] Private Sub M_ctlGrid_BeforeDelete(Cancel As Integer, DispPromptMsg As Integer)",
                   {{"DispPromptMsg", int(args->dispPromptMsg)}, {"Cancel", int(args->cancel)}});
    proc.run([&] {
        args->dispPromptMsg = false; // the grid never asks on its own
        // While Active is off the question below is skipped as well, and nothing is recorded.
        if (args->cancel || !m_blnActive || !M_ctlGrid || !m_rsDeleted.isOpen())
            return;
        const int answer = ModalSeam::msgBox(QStringLiteral("Delete selected Row ?"),
                                             MsgBoxStyle::OKCancel | MsgBoxStyle::Question,
                                             QStringLiteral("Confirm delete"));
        if (answer != MsgBoxResult::OK) {
            args->cancel = true;
            return;
        }
        const bool keyed = !keyColumns().isEmpty();
        const QList<int> rows = M_ctlGrid->deletingRows();
        for (int row : rows) {
            if (M_ctlGrid->gridModel()->isAddRow(row))
                continue;
            // The rows still stand in the grid at this point, so their values can be read for the
            // Deleted set.
            const QStringList values = M_ctlGrid->rowValues(row);
            const QString find = keyed ? keyFindString(values) : valuesFindString(values);
            if (keyed && isNewRow(values)) {
                removeFirstMatch(m_rsInsert, find); // inserted and deleted: in no set
                continue;
            }
            // Without keys, a hit in the Insert set is the only sign that the row was recorded as
            // new; any other row counts as a stored one and goes to Deleted.
            if (!keyed && removeFirstMatch(m_rsInsert, find))
                continue;
            removeFirstMatch(m_rsChanged, find); // the Unchanged set keeps the former values
            // A match already in Deleted is taken out first, so a stored key is not listed twice.
            removeFirstMatch(m_rsDeleted, find);
            InsertRecord(m_rsDeleted, row);
        }
        ClearBeforeUpdateRecords();
    });
}

void clsGridChange::M_ctlGrid_GotFocus()
{
    Procedure proc("[clsGridChange] Private Sub M_ctlGrid_GotFocus()");
    proc.run([&] {
        // Where adding is not allowed, focus on the add row moves to the last real row; with no
        // rows there is none to move to.
        if (M_ctlGrid && M_ctlGrid->isAddRow() && !M_ctlGrid->allowAddNew() && M_ctlGrid->rows() > 0)
            M_ctlGrid->setRow(M_ctlGrid->rows() - 1);
    });
}

// Copies the filled cells of a grid row into a new record and gives each empty key cell an own
// key. Other empty cells stay unset. The callers have checked that a grid is bound.
void clsGridChange::InsertRecord(Recordset &O_rsList, int row)
{
    Procedure proc("[clsGridChange] Private Sub InsertRecord(O_rsList As Recordset, ByVal Row As Long)",
                   {{"Row", row}, CallParam::object("O_rsList")});
    proc.run([&] {
        const QList<int> keys = keyColumns();
        O_rsList.addNew();
        for (int c = 0; c < M_ctlGrid->cols(); ++c) {
            const QString value = M_ctlGrid->cellText(row, c);
            if (!value.isEmpty()) {
                O_rsList.setValue(M_ctlGrid->columnName(c), value);
            } else if (keys.contains(c)) {
                const QString ownKey = MakeOwnKey();
                O_rsList.setValue(M_ctlGrid->columnName(c), ownKey);
                // The key goes back into the grid too. Otherwise the next commit would read an
                // empty key, miss the earlier record and record the row a second time.
                M_ctlGrid->setCellText(row, c, ownKey);
            }
        }
        O_rsList.update();
    });
}

// Takes the values from the caller instead of the grid and makes no own keys, so an empty key
// stays empty in the stored former values.
void clsGridChange::InsertSaveRecord(Recordset &O_rsList, const QStringList &values)
{
    Procedure proc("[clsGridChange] Private Sub InsertSaveRecord(O_rsList As Recordset)", {CallParam::object("O_rsList")});
    proc.run([&] {
        O_rsList.addNew();
        for (int c = 0; c < M_ctlGrid->cols(); ++c)
            if (!values.value(c).isEmpty())
                O_rsList.setValue(M_ctlGrid->columnName(c), values.value(c));
        O_rsList.update();
    });
}

void clsGridChange::RemoveInsertRecords()
{
    Procedure proc("[clsGridChange] Private Sub RemoveInsertRecords()");
    proc.run([&] {
        // A row now recorded as new has no business in the Changed set; its former values go
        // with it. Found by the key of the record just added, never by position.
        QStringList values;
        for (int c = 0; c < M_ctlGrid->cols(); ++c)
            values.append(textOf(m_rsInsert.value(c)));
        const QString find = keyFindString(values);
        // Unchanged is searched only after a hit in Changed, because the first change to a row
        // writes to both.
        if (removeFirstMatch(m_rsChanged, find))
            removeFirstMatch(m_rsUnchanged, find);
    });
}

// The counter only moves forward, even across Reset, so no own key is given out twice by one
// object. With "3New" among the loaded keys, "2New" is followed by "4New". Entering the key in
// m_ownKeys is what lets isNewRow recognise the row later.
QString clsGridChange::MakeOwnKey()
{
    Procedure proc("[clsGridChange] Private Function MakeOwnKey() As Variant");
    QString result;
    proc.run([&] {
        // A stored row may carry a key of the same shape ("3New" typed as a number): skip it.
        do {
            result = QString::number(m_lngOwnKey) + QStringLiteral("New");
            ++m_lngOwnKey;
        } while (m_loadedKeys.contains(result));
        m_ownKeys.insert(result);
    });
    return result;
}

void clsGridChange::ClearBeforeUpdateRecords()
{
    Procedure proc("[clsGridChange] Private Sub ClearBeforeUpdateRecords()");
    proc.run([&] { ClearRecordset(m_rsBeforeUpdate); });
}

// Forgets the records but keeps the binding, the open sets and the own keys. A row that still
// carries an own key remains new, so its next commit puts it in the Insert set again.
void clsGridChange::Reset()
{
    Procedure proc("[clsGridChange] Public Sub Reset()");
    proc.run([&] {
        ClearRecordset(m_rsChanged);
        ClearRecordset(m_rsDeleted);
        ClearRecordset(m_rsInsert);
        ClearRecordset(m_rsBeforeUpdate);
        ClearRecordset(m_rsUnchanged);
    });
}

void clsGridChange::ClearRecordset(Recordset &O_rsData)
{
    Procedure proc("[clsGridChange] Private Sub ClearRecordset(ByRef O_rsData As Recordset)", {CallParam::object("O_rsData")});
    proc.run([&] {
        if (!O_rsData.isOpen())
            return;
        // A filter still set would hide records from the count, and they would survive the loop.
        O_rsData.clearFilter();
        while (O_rsData.recordCount() > 0) {
            O_rsData.moveFirst();
            O_rsData.deleteRecord();
        }
    });
}

// The check for an open set lets the destructor and Grid call this before any grid was bound.
void clsGridChange::KillRecordset(Recordset &O_rsData)
{
    Procedure proc("[clsGridChange] Private Sub KillRecordset(ByRef O_rsData As Recordset)", {CallParam::object("O_rsData")});
    proc.run([&] {
        if (O_rsData.isOpen())
            O_rsData.close();
    });
}

bool clsGridChange::Active() const
{
    Procedure proc("[clsGridChange] Public Property Get Active() As Boolean");
    return m_blnActive;
}

// Switching off stops further inserts, changes and deletes from being recorded; what is already in
// the sets stays.
void clsGridChange::Active(bool I_blnFlag)
{
    Procedure proc("[clsGridChange] Public Property Let Active(I_blnFlag As Boolean)", {{"I_blnFlag", I_blnFlag}});
    proc.run([&] { m_blnActive = I_blnFlag; });
}

// Reads the record the set currently stands on. AfterUpdate uses it on the former values, where
// there is at most one.
QString clsGridChange::MakeFindString(Recordset &I_rsData)
{
    Procedure proc("[clsGridChange] Private Function MakeFindString(ByRef I_rsData As Recordset) As String",
                   {CallParam::object("I_rsData")});
    QString result;
    proc.run([&] {
        QStringList terms;
        for (int i = 0; i < I_rsData.fieldCount(); ++i) {
            const QString value = textOf(I_rsData.value(i));
            if (!value.isEmpty())
                terms.append(term(I_rsData.fieldName(i), value));
        }
        result = terms.join(AND);
    });
    return result;
}

// Gives true when no grid is bound, as there is no row to commit.
bool clsGridChange::CommitRowChanges()
{
    Procedure proc("[clsGridChange] Public Function CommitRowChanges() As Boolean");
    bool result = true;
    proc.run([&] {
        if (M_ctlGrid)
            result = M_ctlGrid->commitRow();
    });
    return result;
}

bool clsGridChange::IsOwnKey(const QString &key) const
{
    return m_ownKeys.contains(key);
}

// The before-update and Unchanged sets hold only former values and do not count. An edit still
// under way does not count either until AfterUpdate has filed it.
bool clsGridChange::HasChanged()
{
    Procedure proc("[clsGridChange] Public Function HasChanged() As Boolean");
    bool result = false;
    proc.run([&] {
        for (Recordset *set : {&m_rsChanged, &m_rsDeleted, &m_rsInsert})
            if (set->isOpen() && set->recordCount() > 0)
                result = true;
    });
    return result;
}

QString clsGridChange::SaveStringValue(const QString &I_strData)
{
    Procedure proc("[clsGridChange] Function SaveStringValue(ByRef I_strData As String) As String", {{"I_strData", I_strData}});
    QString result = I_strData;
    result.replace(u'\'', QStringLiteral("''"));
    return result;
}
