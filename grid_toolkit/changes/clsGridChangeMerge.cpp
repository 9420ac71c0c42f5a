// Merging the change sets into a caller's record set, taking them back in the grid, and
// listing them.
#include "clsGridChange.h"

#include "EditGrid.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "RuntimeError.h"
#include "WholeNumber.h"

#include <QDate>
#include <QDateTime>

namespace {

// Null and the empty string come out alike, so FindRecord, CopyRecord and UpdateGridData need only
// isEmpty to recognise a field without content.
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// The formats are tried in turn and the first that fits wins. Empty or unreadable text gives an
// invalid QDateTime, not an error, so a caller has to test isValid before using the result.
QDateTime dateFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDateTime();
    QDateTime at = QDateTime::fromString(t, Qt::ISODate);
    if (at.isValid())
        return at;
    const QDate date = QDate::fromString(t, Qt::ISODate);
    if (date.isValid())
        return date.startOfDay();
    // Each pattern must fit the whole text. "05.03.2024 14:30" fails the first for want of seconds
    // and fits the second; "5.3.2024" is left to the last one and means midnight of 5 March 2024.
    for (const QString &format : {QStringLiteral("dd.MM.yyyy HH:mm:ss"), QStringLiteral("dd.MM.yyyy HH:mm"),
                                  QStringLiteral("d.M.yyyy")}) {
        at = QDateTime::fromString(t, format);
        if (at.isValid())
            return at;
    }
    return QDateTime();
}

// Has to come before any other access to a set passed by pointer: null is tested first, so isOpen
// is not called on it.
bool isMissing(const Recordset *set)
{
    return !set || !set->isOpen();
}

// The key names a lookup uses: every non-empty element.
QStringList namedKeys(const QStringList &keys)
{
    QStringList names;
    for (const QString &k : keys)
        if (!k.isEmpty())
            names.append(k);
    return names;
}

// Visits each record of a set from the first on; the callback stands on it.
template <typename Visit>
void forEachRecord(Recordset &set, Visit visit)
{
    // An empty set has no record to stand on, so neither the cursor nor the callback is touched.
    if (set.recordCount() == 0)
        return;
    set.moveFirst();
    // The loop steps on from wherever the callback leaves the cursor, so a callback must not move
    // the cursor of the set being visited. Moving the target's cursor is fine, because that is
    // another set.
    while (!set.isEOF()) {
        visit();
        set.moveNext();
    }
}

// Visits each change that finds its record in the target (find leaves the target filtered to
// it); the filter is lifted again after act.
template <typename Find, typename Act>
void forEachFound(Recordset &changes, Recordset &target, Find find, Act act)
{
    // The filter is lifted only after a hit because FindRecord leaves none behind when it answers
    // false. Without the lifting, the caller would get its record set back showing just the last
    // record found.
    forEachRecord(changes, [&] {
        if (find()) {
            act();
            target.clearFilter();
        }
    });
}

}

bool clsGridChange::MergeRecordsets(Recordset *I_rsChanges, Recordset *O_rsSourceData, const QStringList &I_strKeyField,
                                    qint32 lngMode)
{
    Procedure proc("[clsGridChange] Public Function MergeRecordsets(ByRef I_rsChanges As Recordset, ByRef O_rsSourceData "
                   "As Recordset, ByRef I_strKeyField() As String, ByVal lngMode As GType_clsGridChangeMode) As Boolean",
                   {{"lngMode", lngMode}, {"I_strKeyField()", I_strKeyField}, CallParam::object("O_rsSourceData"),
                    CallParam::object("I_rsChanges")});
    bool result = false;
    proc.run([&] {
        // An array without a single element raises an error here, whereas an array holding only
        // the first element is accepted for inserting and answers false for the other two modes.
        if (I_strKeyField.isEmpty())
            throw RuntimeError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        // Inserting is exempt from the key test because it looks nothing up; deleting and changing
        // need a key to find their record.
        if (isMissing(I_rsChanges) || isMissing(O_rsSourceData) || (lngMode != GCM_Insert && I_strKeyField.size() < 2))
            return;
        switch (lngMode) {
        case GCM_Insert:
            result = InsertRecordsets(*I_rsChanges, *O_rsSourceData, I_strKeyField);
            break;
        case GCM_Delete:
            result = DeleteRecordsets(*I_rsChanges, *O_rsSourceData, I_strKeyField);
            break;
        case GCM_Change:
            result = ChangeRecordsets(*I_rsChanges, *O_rsSourceData, I_strKeyField);
            break;
        // An unknown mode leaves result at false and both sets untouched.
        default:
            break;
        }
    });
    return result;
}

bool clsGridChange::InsertRecordsets(Recordset &I_rsMergeData, Recordset &O_rsSourceData, const QStringList &I_strKeyField)
{
    Procedure proc("[clsGridChange] Private Function InsertRecordsets(I_rsMergeData As Recordset, O_rsSourceData As "
                   "Recordset, I_strKeyField() As String) As Boolean",
                   {{"I_strKeyField()", I_strKeyField}, CallParam::object("O_rsSourceData"), CallParam::object("I_rsMergeData")});
    bool result = true;
    proc.run([&] {
        // The keys stay behind (own keys mean nothing to the target); the change set itself is
        // left as it is.
        const QStringList skip = I_strKeyField.size() >= 2 ? I_strKeyField : QStringList();
        forEachRecord(I_rsMergeData, [&] {
            // The new record must exist before CopyRecord runs, because CopyRecord writes into the
            // target's current record and finishes it with update.
            O_rsSourceData.addNew();
            result = CopyRecord(I_rsMergeData, O_rsSourceData, skip);
        });
    });
    return result;
}

bool clsGridChange::DeleteRecordsets(Recordset &I_rsMergeData, Recordset &O_rsSourceData, const QStringList &I_strKeyField)
{
    Procedure proc("[clsGridChange] Private Function DeleteRecordsets(ByRef I_rsMergeData As Recordset, ByRef "
                   "O_rsSourceData As Recordset, I_strKeyField() As String) As Boolean",
                   {{"I_strKeyField()", I_strKeyField}, CallParam::object("O_rsSourceData"), CallParam::object("I_rsMergeData")});
    bool result = true;
    proc.run([&] {
        // A record that is not found in the target is passed over and result stays true, so true
        // does not tell the caller that every delete met a record.
        forEachFound(
            I_rsMergeData, O_rsSourceData, [&] { return FindRecord(I_rsMergeData, O_rsSourceData, I_strKeyField); },
            [&] {
                // FindRecord has left the target filtered and standing on the first match, so that
                // record is the one removed. Should the key match several records, the others
                // stay.
                O_rsSourceData.deleteRecord();
                O_rsSourceData.update();
            });
    });
    return result;
}

bool clsGridChange::ChangeRecordsets(Recordset &I_rsMergeData, Recordset &O_rsSourceData, const QStringList &I_strKeyField)
{
    Procedure proc("[clsGridChange] Private Function ChangeRecordsets(ByRef I_rsMergeData As Recordset, ByRef "
                   "O_rsSourceData As Recordset, I_strKeyField() As String) As Boolean",
                   {{"I_strKeyField()", I_strKeyField}, CallParam::object("O_rsSourceData"), CallParam::object("I_rsMergeData")});
    bool result = true;
    proc.run([&] {
        // As with deleting, a change whose record is not in the target is passed over. No fields
        // are skipped here: the key fields are written as well, with the values by which the
        // record was just found.
        forEachFound(
            I_rsMergeData, O_rsSourceData, [&] { return FindRecord(I_rsMergeData, O_rsSourceData, I_strKeyField); },
            [&] { result = CopyRecord(I_rsMergeData, O_rsSourceData); });
    });
    return result;
}

bool clsGridChange::CopyRecord(Recordset &I_rsMergeData, Recordset &O_rsSourceData, const QStringList &skipFields)
{
    Procedure proc("[clsGridChange] Private Function CopyRecord(ByRef I_rsMergeData As Recordset, ByRef O_rsSourceData "
                   "As Recordset) As Boolean",
                   {CallParam::object("O_rsSourceData"), CallParam::object("I_rsMergeData")});
    bool result = true;
    proc.run([&] {
        // Fields are paired by name, not by position, so the two sets may order their fields
        // differently. Each field of the change set must exist in the target unless it is skipped;
        // extra fields in the target are not touched.
        for (int i = 0; i < I_rsMergeData.fieldCount(); ++i) {
            const QString name = I_rsMergeData.fieldName(i);
            if (skipFields.contains(name, Qt::CaseInsensitive))
                continue;
            const int target = O_rsSourceData.fieldIndex(name);
            if (target < 0)
                O_rsSourceData.value(name); // raises "item not found"
            const QString text = textOf(I_rsMergeData.value(i));
            // Values are taken from the change set as text, so the type of the target field
            // decides the conversion. "5.3.2024" becomes a plain date in a date field and midnight
            // of that day in a date-time field.
            switch (O_rsSourceData.fieldType(target)) {
            case QMetaType::Int:
                O_rsSourceData.setValue(target, wholeNumberFromText(text));
                break;
            case QMetaType::QDate:
                if (const QDateTime at = dateFromText(text); at.isValid())
                    O_rsSourceData.setValue(target, at.date());
                break;
            case QMetaType::QDateTime:
                if (const QDateTime at = dateFromText(text); at.isValid())
                    O_rsSourceData.setValue(target, at);
                break;
            default:
                if (!text.isEmpty())
                    O_rsSourceData.setValue(target, text);
                break;
            }
        }
        // One update for the whole record, after the last field. It also completes the record that
        // InsertRecordsets began with addNew. A missing field raises before this point is reached.
        O_rsSourceData.update();
    });
    return result;
}

// Turns the key values of the current change record into a filter on the target. On true the
// target stays filtered and stands on the first match, and the caller must clear the filter when
// done; on false no filter set here remains.
bool clsGridChange::FindRecord(Recordset &I_rsMergeData, Recordset &O_rsSourceData, const QStringList &I_strKeys)
{
    Procedure proc("[clsGridChange] Private Function FindRecord(ByRef I_rsMergeData As Recordset, ByRef O_rsSourceData "
                   "As Recordset, ByRef I_strKeys() As String) As Boolean",
                   {{"I_strKeys()", I_strKeys}, CallParam::object("O_rsSourceData"), CallParam::object("I_rsMergeData")});
    bool result = false;
    proc.run([&] {
        QStringList terms;
        for (const QString &key : namedKeys(I_strKeys)) {
            const QString value = textOf(I_rsMergeData.value(key));
            if (value.isEmpty())
                return; // found only by every named key, never by fewer
            // With the key array {"", "ID"} and the value 17 the term is [ID] = '17'. The value is
            // quoted as text whatever type the field has; several keys are joined with AND, so all
            // of them must match.
            terms.append(QStringLiteral("[%1] = '%2'")
                             .arg(I_rsMergeData.fieldName(I_rsMergeData.fieldIndex(key)), SaveStringValue(value)));
        }
        // Without a term the filter would be empty and could not single out a record, so nothing
        // counts as found.
        if (terms.isEmpty())
            return;
        O_rsSourceData.setFilter(terms.join(QStringLiteral(" AND ")));
        if (O_rsSourceData.recordCount() == 0) {
            // The filter that matched nothing has to go, otherwise the target would look empty to
            // the next step.
            O_rsSourceData.clearFilter();
            return;
        }
        O_rsSourceData.moveFirst();
        result = true;
    });
    return result;
}

bool clsGridChange::Sync(Recordset *O_rsSourceData, const QStringList &I_strKeys)
{
    Procedure proc("[clsGridChange] Function Sync(O_rsSourceData As Recordset, I_strKeys() As String) As Boolean",
                   {{"I_strKeys()", I_strKeys}, CallParam::object("O_rsSourceData")});
    bool result = false;
    proc.run([&] {
        // Each answer is kept in its own variable so that all three merges run even if one fails;
        // chaining the calls with && would stop at the first false. Merges already done are not
        // taken back.
        const bool deleted = MergeRecordsets(&m_rsDeleted, O_rsSourceData, I_strKeys, GCM_Delete);
        const bool changed = MergeRecordsets(&m_rsChanged, O_rsSourceData, I_strKeys, GCM_Change);
        const bool inserted = MergeRecordsets(&m_rsInsert, O_rsSourceData, I_strKeys, GCM_Insert);
        result = deleted && changed && inserted;
    });
    return result;
}

bool clsGridChange::Undo(const QStringList &I_strKeys)
{
    Procedure proc("[clsGridChange] Public Function Undo(ByRef I_strKeys() As String) As Boolean", {{"I_strKeys()", I_strKeys}});
    bool result = false;
    proc.run([&] {
        // Rows are found by the names from the second element on; without one every row would
        // match and the first row would be taken for every record.
        if (!M_ctlGrid || M_ctlGrid->dataMode() != EditGrid::DataModeAddItem || namedKeys(I_strKeys.mid(1)).isEmpty())
            return;
        M_ctlGrid->cancelRowEdit();
        // Deleted rows come first because AddRecordsetToGrid looks up their former values in
        // m_rsUnchanged, which the last step empties. In each step recording is switched off while
        // the grid is altered, so that taking a change back is not itself recorded as a change.
        if (m_rsDeleted.recordCount() > 0) {
            Active(false);
            AddRecordsetToGrid(m_rsDeleted, I_strKeys);
            Active(true);
            ClearRecordset(m_rsDeleted);
        }
        if (m_rsInsert.recordCount() > 0) {
            Active(false);
            UpdateGridData(m_rsInsert, I_strKeys, true);
            Active(true);
            ClearRecordset(m_rsInsert);
        }
        // The former values drive this step, not m_rsChanged, which holds the new ones. Both sets
        // are emptied together because they describe the same rows.
        if (m_rsUnchanged.recordCount() > 0) {
            Active(false);
            UpdateGridData(m_rsUnchanged, I_strKeys, false);
            Active(true);
            ClearRecordset(m_rsChanged);
            ClearRecordset(m_rsUnchanged);
        }
        M_ctlGrid->setRedraw(true);
        result = true;
    });
    return result;
}

void clsGridChange::AddRecordsetToGrid(Recordset &I_rsData, const QStringList &I_strKeys)
{
    Procedure proc("[clsGridChange] Private Sub AddRecordsetToGrid(ByRef I_rsData As Recordset, ByRef I_strKeys() As String)",
                   {{"I_strKeys()", I_strKeys}, CallParam::object("I_rsData")});
    proc.run([&] {
        forEachRecord(I_rsData, [&] {
            Recordset source = I_rsData;
            // A row changed from "A" to "B" and then deleted comes back with "A" if m_rsUnchanged
            // has a record with its key; otherwise the values in the deleted set are used.
            if (m_rsUnchanged.recordCount() > 0 && FindRecord(I_rsData, m_rsUnchanged, I_strKeys))
                source = m_rsUnchanged; // the values the row had before it was changed
            QStringList values;
            // Values are fetched by column name but appended in column order, since addRow
            // receives a bare list.
            for (int c = 0; c < M_ctlGrid->cols(); ++c)
                values.append(textOf(source.value(M_ctlGrid->columnName(c))));
            M_ctlGrid->addRow(values); // as values: a separator inside a value stays in its cell
            // Lifted only after the values were read, as the filter keeps m_rsUnchanged on the
            // right record. Left in place, it would hide the other former rows from the next
            // lookup and from the last step of Undo.
            m_rsUnchanged.clearFilter();
        });
    });
}

void clsGridChange::UpdateGridData(Recordset &I_rsData, const QStringList &I_strKeys, bool I_blnDelete)
{
    Procedure proc("[clsGridChange] Private Sub UpdateGridData(ByRef I_rsData As Recordset, ByRef I_strKeys() As String, "
                   "I_blnDelete As Boolean)",
                   {{"I_blnDelete", I_blnDelete}, {"I_strKeys()", I_strKeys}, CallParam::object("I_rsData")});
    proc.run([&] {
        const QStringList keys = namedKeys(I_strKeys.mid(1));
        forEachRecord(I_rsData, [&] {
            QStringList wanted;
            bool complete = true;
            for (const QString &key : keys) {
                wanted.append(textOf(I_rsData.value(key)));
                // One empty key value is enough to give up on this record; comparing it would
                // match a grid row whose key cell is empty too.
                complete = complete && !wanted.last().isEmpty();
            }
            // The search starts again at row 0 for each record, so removing a row, which shifts
            // those below it, cannot leave a stale row number behind.
            int found = -1;
            for (int r = 0; complete && found < 0 && r < M_ctlGrid->rows(); ++r) {
                bool same = true;
                // All keys must equal the cell text exactly, including case. The first row that
                // fits ends the search.
                for (int k = 0; same && k < keys.size(); ++k)
                    same = M_ctlGrid->cellText(r, keys.at(k)) == wanted.at(k);
                if (same)
                    found = r;
            }
            if (found >= 0) {
                if (I_blnDelete) {
                    M_ctlGrid->removeItem(found);
                } else {
                    for (int c = 0; c < M_ctlGrid->cols(); ++c)
                        M_ctlGrid->setCellText(found, c, textOf(I_rsData.value(M_ctlGrid->columnName(c))));
                }
            }
        });
        M_ctlGrid->moveFirst();
    });
}

QString clsGridChange::ChangesText()
{
    QString text;
    // The columns to list come from the grid, so without one the text is empty.
    if (!M_ctlGrid)
        return text;
    const struct
    {
        // Points at the member sets themselves, so listing them moves their cursors; code that
        // reads a set afterwards has to position it first.
        Recordset *set;
        QString heading;
    } sections[] = {
        {&m_rsChanged, QStringLiteral("- GEÄNDERT -")},
        {&m_rsDeleted, QStringLiteral("- GELÖSCHT -")},
        {&m_rsInsert, QStringLiteral("- EINGEFÜGT -")},
        {&m_rsUnchanged, QStringLiteral("- URSPRUNGSDATEN -")},
    };
    const QString crlf = QStringLiteral("\r\n");
    for (const auto &section : sections) {
        Recordset &set = *section.set;
        if (!set.isOpen() || set.recordCount() == 0)
            continue;
        text += section.heading + crlf;
        forEachRecord(set, [&] {
            for (int c = 0; c < M_ctlGrid->cols(); ++c) {
                const QString name = M_ctlGrid->columnName(c);
                // A column City holding Bonn gives "City - [Bonn] ". A record fills one line, and
                // an empty cell shows as [].
                text += name + QStringLiteral(" - [") + textOf(set.value(name)) + QStringLiteral("] ");
            }
            text += crlf;
        });
    }
    return text;
}

void clsGridChange::ShowChanges()
{
    Procedure proc("[clsGridChange] Public Sub ShowChanges()");
    proc.run([&] { ModalSeam::msgBox(ChangesText(), MsgBoxStyle::Information); });
}
