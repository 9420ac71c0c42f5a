/*
 * Saves an editor's changes as a list of phases within one transaction. Phases are added first,
 * then run() walks each one's records, asks its callback for the values and executes its
 * statement. Either everything is committed or a RuntimeError rolls it back and comes out as a
 * SaveFailure naming the phase and record. The helpers below read single fields for such
 * callbacks.
 */
#include "EditorSave.h"

#include "DbConnection.h"
#include "RuntimeError.h"

// Phases run in the order they are added, so statements that depend on others must be added later.
void EditorSave::addPhase(Recordset records, const QString &statement, Values values, const QString &failureText,
                          const QString &numberField)
{
    m_phases.append(Phase{std::move(records), statement, std::move(values), failureText, numberField});
}

std::optional<SaveFailure> EditorSave::run(DbConnection &cn) const
{
    // Starts at the first phase so that a failure to begin the transaction still has a text to
    // report.
    const Phase *phase = m_phases.isEmpty() ? nullptr : &m_phases.first();
    QString number;
    try {
        cn.beginTrans();
        for (const Phase &p : m_phases) {
            phase = &p;
            // Otherwise a failure before the phase's first record would be reported with a number
            // from the phase before.
            number.clear();
            Recordset records = p.records;
            if (!records.isOpen() || records.recordCount() == 0)
                continue;
            records.clearFilter();
            for (records.moveFirst(); !records.isEOF(); records.moveNext()) {
                // Read before the statement runs, so a failure can name its record.
                number = recordText(records, p.numberField);
                // A callback that returns no values skips the record without ending the save.
                if (const std::optional<QVariantList> values = p.values(records))
                    cn.execute(p.statement, *values);
            }
        }
        cn.commitTrans();
        return std::nullopt;
    } catch (const RuntimeError &e) {
        cn.rollbackIfOpen();
        SaveFailure failure;
        if (phase) {
            failure.phaseText = phase->failureText;
            failure.statement = phase->statement;
        }
        failure.number = number;
        failure.description = e.description();
        return failure;
    } catch (...) {
        // Other exceptions are not turned into a SaveFailure: the transaction is undone and the
        // caller gets them.
        cn.rollbackIfOpen();
        throw;
    }
}

QString recordText(const Recordset &record, const QString &field)
{
    const QVariant value = record.value(field);
    return value.isNull() ? QString() : value.toString();
}

// " 12 " gives 12; null, empty text and "12.5" throw. Inside a phase's callback that ends the save
// as a SaveFailure.
qint64 recordWholeNumber(const Recordset &record, const QString &field)
{
    bool ok = false;
    const qint64 number = recordText(record, field).trimmed().toLongLong(&ok);
    if (!ok)
        throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: ") + field);
    return number;
}

// Only the text "-1" counts as set; "0", "1" and null all give 0.
int recordFlag(const Recordset &record, const QString &field)
{
    return recordText(record, field) == QStringLiteral("-1") ? 1 : 0;
}
