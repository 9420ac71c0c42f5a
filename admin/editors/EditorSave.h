#pragma once

#include "Recordset.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class DbConnection;

// What went wrong in a save: the phase's text, the number of the record that failed, the
// statement and the database's description.
struct SaveFailure
{
    QString phaseText;
    QString number;
    QString statement;
    QString description;
};

// One save of an editor: phases of statements, each run once per record of its change set,
// all in one transaction. Either every statement is stored or none: a failure rolls back and
// the caller keeps its rows and its change sets for another try.
class EditorSave
{
public:
    // The bound values of the phase's statement for the current record, nullopt when the record
    // has nothing to write; throws RuntimeError for a value the column cannot take (a number
    // that is no number).
    using Values = std::function<std::optional<QVariantList>(const Recordset &record)>;

    void addPhase(Recordset records, const QString &statement, Values values, const QString &failureText,
                  const QString &numberField);
    // Runs the phases in the order added; nullopt when everything was stored.
    std::optional<SaveFailure> run(DbConnection &cn) const;

private:
    struct Phase
    {
        Recordset records;
        QString statement;
        Values values;
        QString failureText;
        QString numberField;
    };
    QList<Phase> m_phases;
};

// The text of a change-set field; an empty text for Null.
QString recordText(const Recordset &record, const QString &field);
// A whole number from a field's text; raises 13 (type mismatch) for an empty or other text.
qint64 recordWholeNumber(const Recordset &record, const QString &field);
// 1 for a ticked check-box cell ("-1"), 0 for anything else, an empty cell included.
int recordFlag(const Recordset &record, const QString &field);
