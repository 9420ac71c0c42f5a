#pragma once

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

namespace ErrorNumber {
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long OutOfMemory = 7;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long InternalError = 51;
constexpr long FileNotFound = 53;
constexpr long DiskFull = 61;
constexpr long PathFileAccessError = 75;
constexpr long ObjectNotSet = 91;
constexpr long InvalidPropertyValue = 380;
constexpr long CannotCreateObject = 429;
constexpr long InvalidArgument = 3001;
constexpr long NoCurrentRecord = 3021;
constexpr long NotSupported = 3251;
constexpr long ItemNotFound = 3265;
constexpr long ObjectClosed = 3704;
constexpr long ObjectOpen = 3705;
constexpr long ConnectionUnusable = 3709;
}
