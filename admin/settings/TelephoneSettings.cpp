/*
 * Moves the telephone settings between the row lfdNr 1 and the window. `load` fills texts,
 * `convert` checks them field by field and narrows the numbers, and `store` writes the result
 * under the same key. The character sets defined here serve `convert` as its test for the two text
 * fields, so changing a set changes what a save accepts.
 */
#include "TelephoneSettings.h"

#include "CheckedUpdate.h"
#include "RefusedCharacters.h"
#include "SettingsRow.h"
#include "SettingsText.h"

namespace TelephoneSettings {

QString prefixCharacters()
{
    return QStringLiteral("0123456789,#*");
}

QString waveFileCharacters()
{
    return QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-.");
}

Texts load(DbConnection &connection, bool *found)
{
    Texts texts;
    const QString sql = QStringLiteral("SELECT lfdNr, Amt, Vorwahl, Dienst_Stimmdatei, WahlWiederholung, Zeit, "
                                       "Zentrale_fon, Zentrale_Stimmdatei, Quit1, Quit2 , Service FROM Telefon "
                                       "WHERE lfdNr = 1");
    const bool hasRow = ReadSettingsRow(connection, sql, [&](const Recordset &rs) {
        // Five of the selected columns are taken over; the names here must match those in the
        // SELECT list.
        texts.amt = SettingsCheckState(rs.value(QStringLiteral("Amt")));
        texts.vorwahl = SettingsText(rs.value(QStringLiteral("Vorwahl")));
        texts.dienstStimmdatei = SettingsText(rs.value(QStringLiteral("Dienst_Stimmdatei")));
        texts.wahlWiederholung = SettingsText(rs.value(QStringLiteral("WahlWiederholung")));
        texts.zeit = SettingsText(rs.value(QStringLiteral("Zeit")));
    });
    if (found)
        *found = hasRow;
    return texts;
}

std::optional<FieldProblem> convert(const Texts &texts, Values &values)
{
    // The checks run one after another and the first problem ends them, so a user sees one message
    // at a time. An empty Vorwahl or Wave-Datei passes, whereas an empty number is refused further
    // down.
    const QString prefix = RefusedCharacters(texts.vorwahl, QStringLiteral("Vorwahl"), prefixCharacters(),
                                             QStringLiteral("Ziffern und die Zeichen , # *"));
    if (!prefix.isEmpty())
        return FieldProblem{QStringLiteral("txtPrefix"), prefix};
    const QString wave =
        RefusedCharacters(texts.dienstStimmdatei, QStringLiteral("Wave-Datei"), waveFileCharacters(),
                          QStringLiteral("Buchstaben (A-Z, a-z), Ziffern und die Zeichen _ - ."));
    if (!wave.isEmpty())
        return FieldProblem{QStringLiteral("txtWaveCom"), wave};
    // 0 is accepted here and for the pause, unlike the intervals in IntervalSettings, which start
    // at 1.
    const WholeNumber redial =
        WholeNumber::parse(texts.wahlWiederholung, QStringLiteral("Wahlwiederholung"), 0, MaximumRedial);
    if (!redial.ok)
        return FieldProblem{QStringLiteral("txtRedial"), redial.message};
    const WholeNumber gap = WholeNumber::parse(texts.zeit, QStringLiteral("Wahlpause (min)"), 0, MaximumGap);
    if (!gap.ok)
        return FieldProblem{QStringLiteral("txtGap"), gap.message};
    // Nothing is written to `values` until all four checks have passed. Just 1 counts as ticked
    // here; any other number is stored as 0.
    values.amt = texts.amt == 1 ? 1 : 0;
    values.vorwahl = texts.vorwahl;
    values.dienstStimmdatei = texts.dienstStimmdatei;
    // MaximumRedial is the largest qint16 and MaximumGap the largest qint32, so neither cast can
    // wrap. Raising a limit means widening its field too.
    values.wahlWiederholung = qint16(redial.value);
    values.zeit = qint32(gap.value);
    return std::nullopt;
}

bool store(DbConnection &connection, const Values &values)
{
    // The list follows the order of the placeholders, with the final 1 as lfdNr. If that row is
    // missing, zero rows change and the save is reported as failed.
    return ExecuteCheckedUpdate(connection,
                                QStringLiteral("UPDATE Telefon SET Amt = ?, Vorwahl = ?, Dienst_Stimmdatei = ?, "
                                               "WahlWiederholung = ?, Zeit = ? WHERE lfdNr = ?"),
                                {values.amt, values.vorwahl, values.dienstStimmdatei, int(values.wahlWiederholung),
                                 values.zeit, 1},
                                QStringLiteral("Telefon"), QStringLiteral("Update"));
}

}
