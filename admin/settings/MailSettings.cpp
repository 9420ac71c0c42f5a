/*
 * Moves the mail parameters between the single row of SMTPParameter and the window, as text in
 * both directions. `convert` sits between `load` and `store`: it checks the port and passes the
 * other four fields on as typed, even when empty.
 */
#include "MailSettings.h"

#include "CheckedUpdate.h"
#include "SettingsRow.h"
#include "SettingsText.h"

namespace MailSettings {

Texts load(DbConnection &connection, bool *found)
{
    Texts texts;
    const QString sql = QStringLiteral("select * from SMTPParameter");
    const bool hasRow = ReadSettingsRow(connection, sql, [&](const Recordset &rs) {
        texts.server = SettingsText(rs.value(QStringLiteral("Server")));
        texts.port = SettingsText(rs.value(QStringLiteral("Port")));
        texts.kontoname = SettingsText(rs.value(QStringLiteral("Kontoname")));
        texts.mailadresse = SettingsText(rs.value(QStringLiteral("Mailadresse")));
        texts.name = SettingsText(rs.value(QStringLiteral("Name")));
    });
    // An absent row and a row of Nulls both give empty texts; this flag tells them apart for a
    // caller that asks.
    if (found)
        *found = hasRow;
    return texts;
}

std::optional<FieldProblem> convert(const Texts &typed, Texts &stored)
{
    const WholeNumber port = WholeNumber::parse(typed.port, QStringLiteral("SMTP-Port"), MinimumPort, MaximumPort);
    if (!port.ok)
        return FieldProblem{QStringLiteral("txtSMTPPort"), port.message};
    // Copied whole after the port has passed, then the port is replaced by its parsed number, so
    // leading zeros are not stored.
    stored = typed;
    stored.port = QString::number(port.value);
    return std::nullopt;
}

bool store(DbConnection &connection, const Texts &texts)
{
    // No condition: the table holds its one row. The port stays text, as the watcher reads it.
    return ExecuteCheckedUpdate(connection,
                                QStringLiteral("UPDATE SMTPParameter SET Server = ?, Port = ?, Kontoname = ?, "
                                               "Mailadresse = ?, Name = ?"),
                                {texts.server, texts.port, texts.kontoname, texts.mailadresse, texts.name},
                                QStringLiteral("SMTPParameter"), QStringLiteral("Update"));
}

}
