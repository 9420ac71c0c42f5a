#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class ErrorDialog;

// The error handler of the program: the call stack (a trace of the last 40 entry and parameter
// lines, newest on top) and the error trap's dialog. One per program, created hidden on first
// use, kept until the program ends. Procedures reach it through Procedure (Procedure.h);
// only the trap and ShowErrorMessage call OnError directly.
class ErrPtnr
{
public:
    static constexpr int MaxCallStackLines = 40;

    // Records "hh:mm:ss <entry text>" on top. Nothing is recorded while the dialog is shown.
    static void CallStack(const QString &a);
    // Records "\t<name>:\t<value>" under the newest procedure line.
    static void CallStackParam(const QString &ParamName, const QVariant &v);

    // Reports the pending error (PendingError.h): writes the problem report to <program>.EPT,
    // shows the dialog and returns the answer of its continuation button (0 retry, 1 next
    // statement, 2 leave the procedure, 3 end the program). Never throws. An error that
    // arrives while an earlier one is being reported is only written to the protocol file and
    // answered with 2.
    static qint16 OnError(const QString &AktModul, const QString &AktProc, int ContBits = 0);

    static void SetProgInfo(const QString &Text);
    // The part of `s` before its first NUL; empty when `s` holds no NUL.
    static QString LPSTRToVBString(QString s);

    // Inspection for tests and for the dialog.
    static QStringList callStackLines();
    static QString progInfo();
    static bool isDialogVisible();
    static ErrorDialog *dialog(); // null until the first error, and after the dialog was closed
    // Forgets everything (list, ProgInfo, last answer, window): a fresh start for a test case.
    static void resetForTesting();
};
