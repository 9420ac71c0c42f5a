#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

struct ProblemReportData;

// What shows the error handler's window. The UI library (common_ui) installs one; without it
// (a program without widgets) every error goes to the protocol file only.
class ErrorPresenter
{
public:
    virtual ~ErrorPresenter() = default;
    // False when no window can be shown now (no GUI application).
    virtual bool canShow() const = 0;
    virtual bool isShowing() const = 0;
    // Shows `report` with the continuation buttons of `ContBits` and waits for the user: the
    // index of the continuation button, or nothing when the window system closed the window.
    virtual std::optional<qint16> show(const ProblemReportData &report, int ContBits) = 0;
    // Forgets the window; the next error creates it anew.
    virtual void discard() = 0;
};

// The error handler of the program: the call stack (a trace of the last 40 entry and parameter
// lines, newest on top) and the error trap's window. One per program, created hidden on first
// use, kept until the program ends. Procedures reach it through Procedure (Procedure.h);
// only the trap and ShowErrorMessage call OnError directly.
class ErrPtnr
{
public:
    static constexpr int MaxCallStackLines = 40;

    // Records "hh:mm:ss <entry text>" on top. Nothing is recorded while the window is shown.
    static void CallStack(const QString &a);
    // Records "\t<name>:\t<value>" under the newest procedure line.
    static void CallStackParam(const QString &ParamName, const QVariant &v);

    // Reports the pending error (PendingError.h): writes the problem report to <program>.EPT,
    // shows the window and returns the answer of its continuation button (0 retry, 1 next
    // statement, 2 leave the procedure, 3 end the program). Never throws. An error that
    // arrives while an earlier one is being reported, or where no window can be shown, is only
    // written to the protocol file and answered with 2.
    static qint16 OnError(const QString &AktModul, const QString &AktProc, int ContBits = 0);

    static void SetProgInfo(const QString &Text);
    // The part of `s` before its first NUL; empty when `s` holds no NUL.
    static QString LPSTRToVBString(QString s);

    // Installed once by the UI library.
    static void setPresenter(ErrorPresenter *presenter);

    // Inspection for tests and for the window.
    static QStringList callStackLines();
    static QString progInfo();
    static bool isDialogVisible();
    // Forgets everything (list, ProgInfo, last answer, window): a fresh start for a test case.
    static void resetForTesting();
};
