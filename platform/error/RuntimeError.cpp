/*
 * Formats the what() text once at construction, for example "13: Type mismatch", as UTF-8.
 */
#include "RuntimeError.h"

// m_what reads the member m_description, because the parameter has been moved from by then.
RuntimeError::RuntimeError(long number, QString description, QString source)
    : m_number(number)
    , m_description(std::move(description))
    , m_source(std::move(source))
    , m_what(QString(QString::number(number) + QStringLiteral(": ") + m_description).toUtf8())
{
}
