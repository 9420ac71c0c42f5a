#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <type_traits>
#include <utility>

// The convention every procedure follows: record its entry on the call stack, run its body
// under the error trap, act on the answer of the error dialog.
//
//   void SVMain::Form_Load()
//   {
//       Procedure proc("[SVMain] Private Sub Form_Load()");
//       proc.run([&] {
//           ...                                 // throws RuntimeError on failure
//       });
//   }
//
//   bool StringReplaceAll(QString &aString, const QString &aStringToBeReplaced,
//                         const QString &aStringReplacement)
//   {
//       Procedure proc("[modLibraryBasis] Function StringReplaceAll(aString As String, ...) As Boolean",
//                      {{"aStringReplacement", aStringReplacement},
//                       {"aStringToBeReplaced", aStringToBeReplaced},
//                       {"aString", aString}});
//       bool result = false;                    // what answer 2 returns if nothing was assigned
//       proc.run([&] {
//           ...
//           result = true;
//       });
//       return result;
//   }
//
// Entry: the constructor records the entry text exactly as given ("[object] declaration line",
// spacing included) and then each parameter in the order listed. List them LAST FIRST, as the
// call stack wants them: {{"Y", Y}, {"X", X}, {"Shift", Shift}, {"Button", Button}}; the
// list then shows them in declaration order below the procedure line. Object-typed parameters
// are CallParam::object("frmIn") ("[TYPE]"); passwords and other secrets are
// CallParam::secret("I_strPassword") ("[SECRET]"), never their value. An optional parameter
// the caller left out is listed with its default; a left-out optional QVariant is not listed.
//
// Trap: run() executes the body. Anything it throws (RuntimeError, any std::exception, anything
// else) becomes the pending error (PendingError.h) and goes to
// ErrPtnr::OnError(object, procedure, 255). Then:
//   3          the process ends at once (no destructor, atexit, unload or close handler runs);
//   any other  the procedure is left: run() returns and the code after it runs, so a function
//              returns the result assigned so far, or the value it was initialised with.
// `return;` inside the body leaves the procedure early (Exit Sub / Exit Function).
//
// Statements that must honour "retry" (0) and "next statement" (1) go through step():
//       Recordset rs = proc.step([&] { return cn.openRecordset(sql); });
//       proc.step([&] { rs.moveNext(); });
//   0          runs the statement again (after a new answer each time; nothing loops by itself);
//   1          skips it and goes on with the next statement; a step with a value yields T{};
//   2, other   leaves the procedure as above; 3 ends the process.
// In a plain body (no step) 0 and 1 also leave the procedure: there is no statement to repeat
// or to step over. The dialog itself only offers 2 and 3 (0 comes from closing it unanswered).
//
// Object and procedure names for OnError come from the entry text: the name in brackets and
// the name before "(" of the declaration; property procedures get " [GET]", " [LET]" or
// " [SET]". trapAs() sets them where the entry text does not tell.
//
// A procedure that handles its own errors (SQLExecute, FormOnTop, ...) uses the constructor
// for its entry record and a try/catch of its own instead of run(). Procedures of ErrPtnr and
// ShowErrorMessage record nothing.
class CallParam
{
public:
    template <typename T>
    CallParam(const char *name, const T &value) : m_name(QString::fromUtf8(name)), m_value(toVariant(value))
    {
    }

    static CallParam object(const char *name);
    static CallParam secret(const char *name);

    const QString &name() const { return m_name; }
    const QVariant &value() const { return m_value; }

private:
    template <typename T>
    static QVariant toVariant(const T &value)
    {
        static_assert(!std::is_array_v<T>, "pass texts as QString");
        static_assert(!std::is_pointer_v<T> || std::is_base_of_v<QObject, std::remove_cv_t<std::remove_pointer_t<T>>>,
                      "pass texts as QString, objects as CallParam::object()");
        if constexpr (std::is_same_v<T, QVariant>)
            return value;
        else if constexpr (std::is_enum_v<T>)
            return QVariant::fromValue(static_cast<qlonglong>(value));
        else if constexpr (std::is_pointer_v<T>)
            return QVariant::fromValue(const_cast<QObject *>(static_cast<const QObject *>(value)));
        else
            return QVariant::fromValue(value);
    }

    QString m_name;
    QVariant m_value;
};

class Procedure
{
public:
    explicit Procedure(const char *entryText, std::initializer_list<CallParam> params = {});
    Procedure(const Procedure &) = delete;
    Procedure &operator=(const Procedure &) = delete;

    Procedure &trapAs(const QString &object, const QString &procedure);

    const QString &objectName() const
    {
        resolveNames();
        return m_object;
    }
    const QString &procedureName() const
    {
        resolveNames();
        return m_procedure;
    }

    // Runs the body under the trap. Never throws.
    template <typename Body>
    void run(Body &&body) noexcept
    {
        const Running running(m_running);
        try {
            std::forward<Body>(body)();
        } catch (const LeaveProcedure &) {
        } catch (...) {
            trap();
        }
    }

    // One statement of a body that honours retry and next; call it only inside run().
    template <typename Statement>
    auto step(Statement &&statement) -> decltype(statement())
    {
        using Result = decltype(statement());
        Q_ASSERT_X(m_running, "Procedure::step", "step() belongs inside run()");
        for (;;) {
            try {
                return statement();
            } catch (const LeaveProcedure &) {
                throw;
            } catch (...) {
                switch (trap()) {
                case Retry:
                    continue;
                case NextStatement:
                    if constexpr (std::is_void_v<Result>)
                        return;
                    else
                        return Result{};
                default:
                    throw LeaveProcedure{};
                }
            }
        }
    }

    // Answers of the error dialog.
    enum Answer : qint16 { Retry = 0, NextStatement = 1, ExitProcedure = 2, ExitApplication = 3 };

    // Reads "[object] ... Name(" from an entry text: {object, procedure name for OnError}.
    static std::pair<QString, QString> namesFromEntryText(const QString &entryText);

private:
    struct LeaveProcedure
    {
    };
    struct Running
    {
        explicit Running(bool &flag) : m_flag(flag), m_previous(flag) { flag = true; }
        ~Running() { m_flag = m_previous; }
        bool &m_flag;
        bool m_previous;
    };

    // Reports the exception in flight; ends the process on answer 3, else returns the answer.
    qint16 trap() noexcept;

    QString m_entryText;
    // Read from the entry text only when an error needs them: entries are frequent, errors rare.
    void resolveNames() const;
    mutable bool m_namesResolved = false;
    mutable QString m_object;
    mutable QString m_procedure;
    bool m_running = false;
};

// Answer 3: ends the process at once, with a failure status since an error preceded it. No
// destructor, atexit or unload handler runs; the operating system closes open files.
[[noreturn]] void endProgramNow();
