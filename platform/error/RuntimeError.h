#pragma once

#include "ErrorNumbers.h"

#include <QByteArray>
#include <QString>

#include <exception>

// The one error type of the system. A procedure's body throws it; its trap hands number and
// description to the error handler. Numbers keep their familiar meaning.
class RuntimeError : public std::exception
{
public:
    RuntimeError(long number, QString description, QString source = QString());

    long number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }
    const QString &source() const noexcept { return m_source; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};
