/*
 * Builds the list of conditions the database must meet at start; the table names feed straight
 * into the requirements, so a name added to the list is demanded of every database file.
 */
#include "AlarmDatabase.h"

QStringList AlarmDatabase::tables()
{
    return {QStringLiteral("Meldungsevent"), QStringLiteral("Einsatz"),        QStringLiteral("Meldung"),
            QStringLiteral("Quelle"),        QStringLiteral("Aktion"),         QStringLiteral("Personal"),
            QStringLiteral("Einstellungen"), QStringLiteral("Telefon"),        QStringLiteral("SMTPParameter"),
            QStringLiteral("_PassWord")};
}

DbConnection::Requirements AlarmDatabase::startRequirements()
{
    DbConnection::Requirements requirements;
    requirements.tables = tables();
    requirements.writable = true;
    return requirements;
}
