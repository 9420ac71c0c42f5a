#pragma once

#include "DbConnection.h"
#include "WholeNumber.h"

#include <QString>

#include <optional>

// The single row of SMTPParameter, all text: the watcher's SMTP server, port, account name,
// sender address and sender name.
namespace MailSettings {

// The port the watcher's SMTP client can connect to.
constexpr qint64 MinimumPort = 1;
constexpr qint64 MaximumPort = 65535;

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

// Checks the texts before a save: the port must be a whole number from 1 to 65535, since the
// watcher cannot send to anything else and would find out only at its first e-mail. On success
// `stored` gets the texts with the port written plainly ("025" becomes "25"); on a refused value
// returns the problem and leaves `stored` alone.
std::optional<FieldProblem> convert(const Texts &typed, Texts &stored);

// Writes the row as given (item "SMTPParameter", action "Update"); false after a reported
// failure, also when there was no row to change.
bool store(DbConnection &connection, const Texts &texts);

}
