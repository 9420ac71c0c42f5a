#pragma once

#include "DbConnection.h"

#include <QString>

// The single row of SMTPParameter, all text: the watcher's SMTP server, port, account name,
// sender address and sender name.
namespace MailSettings {

struct Texts
{
    QString server;
    QString port;
    QString kontoname;
    QString mailadresse;
    QString name;

    bool operator==(const Texts &o) const
    {
        return server == o.server && port == o.port && kontoname == o.kontoname && mailadresse == o.mailadresse
            && name == o.name;
    }
    bool operator!=(const Texts &o) const { return !(*this == o); }
};

// Reads the row; empty texts when there is none (or for Null columns). Throws RuntimeError.
Texts load(DbConnection &connection, bool *found = nullptr);

// Writes the row as typed (item "SMTPParameter", action "Update"); false after a reported
// failure, also when there was no row to change.
bool store(DbConnection &connection, const Texts &texts);

}
