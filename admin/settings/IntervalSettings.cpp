/*
 * Carries the intervals and the check box between the row of Einstellungen and the window. `load`
 * yields texts for display, `convert` turns them into checked numbers, and `store` writes those.
 * `store` does no range check of its own, so values should come from a successful `convert`.
 */
#include "IntervalSettings.h"

#include "CheckedUpdate.h"
#include "SettingsRow.h"
#include "SettingsText.h"

namespace IntervalSettings {

Texts load(DbConnection &connection)
{
    // Without a row these defaults are returned as they are; `convert` would then refuse the empty
    // intervals.
    Texts texts;
    ReadSettingsRow(connection, QStringLiteral("Select * from Einstellungen"), [&](const Recordset &rs) {
        texts.meldungsintervall = SettingsText(rs.value(QStringLiteral("Meldungsintervall")));
        texts.fehlerintervall = SettingsText(rs.value(QStringLiteral("Fehlerintervall")));
        texts.sammelmeldung = SettingsCheckState(rs.value(QStringLiteral("Sammelmeldung")));
    });
    return texts;
}

std::optional<FieldProblem> convert(const Texts &texts, Values &values)
{
    // Checked first, so when both intervals are wrong the user hears about this one and meets the
    // other on the next attempt.
    const WholeNumber fehler = WholeNumber::parse(texts.fehlerintervall, QStringLiteral("Fehlerabfrageintervall"),
                                                  MinimumSeconds, MaximumSeconds);
    if (!fehler.ok)
        return FieldProblem{QStringLiteral("txtFehlerintervall"), fehler.message};
    const WholeNumber meldung = WholeNumber::parse(texts.meldungsintervall, QStringLiteral("Meldungsintervall"),
                                                   MinimumSeconds, MaximumSeconds);
    if (!meldung.ok)
        return FieldProblem{QStringLiteral("txtMeldungsintervall"), meldung.message};
    // Assigned after both checks, so a refusal never leaves `values` half filled. The upper limit
    // of 99999 fits a qint32, so the casts lose nothing.
    values.fehlerintervall = qint32(fehler.value);
    values.meldungsintervall = qint32(meldung.value);
    values.sammelmeldung = texts.sammelmeldung != 0 ? 1 : 0;
    return std::nullopt;
}

bool store(DbConnection &connection, const Values &values)
{
    // No condition: the table holds its one row.
    return ExecuteCheckedUpdate(connection,
                                QStringLiteral("UPDATE Einstellungen SET Meldungsintervall = ?, Fehlerintervall = ?, "
                                               "Sammelmeldung = ?"),
                                {values.meldungsintervall, values.fehlerintervall, values.sammelmeldung},
                                QStringLiteral("Einstellungen"), QStringLiteral("Update"));
}

}
