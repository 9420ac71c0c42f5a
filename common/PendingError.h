#pragma once

#include <QString>

#include <exception>

// The error a trap is handling: what the error dialog, ShowErrorMessage and SQLExecute read
// while it is "pending". Number 0 means no error is pending.
struct ErrorInfo
{
    long number = 0;
    QString description;
    QString source;
    long line = 0; // no numbered lines in this code base: always 0
};

namespace PendingError {

const ErrorInfo &current();
inline bool isPending() { return current().number != 0; }

// Turns any exception into the error a trap reports. RuntimeError keeps its number and text;
// standard exceptions get the familiar numbers (7 out of memory, 9 subscript out of range,
// 6 overflow, 5 invalid argument, 51 anything else).
ErrorInfo fromException(const std::exception_ptr &error);

// Makes `error` the pending one for the scope's lifetime; the previous one (usually none)
// is pending again afterwards. Traps may nest: an error in a timer tick during a modal wait.
class Scope
{
public:
    explicit Scope(ErrorInfo error);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    ErrorInfo m_previous;
};

}
