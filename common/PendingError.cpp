/*
 * Keeps one process-wide pending error and builds its content from exceptions. A Scope moves the
 * previous error into itself, puts its own in the slot and restores the old one on destruction, so
 * nested scopes must end in reverse order of their creation.
 */
#include "PendingError.h"

#include "RuntimeError.h"

#include <new>
#include <stdexcept>

namespace {

ErrorInfo &pending()
{
    static ErrorInfo error;
    return error;
}

ErrorInfo standardError(long number, const char *text, const std::exception &e)
{
    QString description = QString::fromUtf8(text);
    const QString what = QString::fromUtf8(e.what());
    // The exception's own text is added only when it says something new: "Overflow" with what()
    // "sum" becomes "Overflow (sum)".
    if (!what.isEmpty() && what != description)
        description += QStringLiteral(" (") + what + u')';
    return {number, description, QString(), 0};
}

}

const ErrorInfo &PendingError::current()
{
    return pending();
}

ErrorInfo PendingError::fromException(const std::exception_ptr &error)
{
    // The first matching handler wins, so std::exception must stay below the standard types
    // derived from it. The pointer must hold an exception, as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeError &e) {
        return {e.number(), e.description(), e.source(), 0};
    } catch (const std::bad_alloc &e) {
        return standardError(ErrorNumber::OutOfMemory, "Out of memory", e);
    } catch (const std::out_of_range &e) {
        return standardError(ErrorNumber::SubscriptOutOfRange, "Subscript out of range", e);
    } catch (const std::overflow_error &e) {
        return standardError(ErrorNumber::Overflow, "Overflow", e);
    } catch (const std::invalid_argument &e) {
        return standardError(ErrorNumber::InvalidProcedureCall, "Invalid procedure call or argument", e);
    } catch (const std::exception &e) {
        return standardError(ErrorNumber::InternalError, "Internal error", e);
    } catch (...) {
        return {ErrorNumber::InternalError, QStringLiteral("Internal error"), QString(), 0};
    }
}

PendingError::Scope::Scope(ErrorInfo error) : m_previous(std::move(pending()))
{
    pending() = std::move(error);
}

PendingError::Scope::~Scope()
{
    pending() = std::move(m_previous);
}
