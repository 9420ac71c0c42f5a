#include "ErrPtnr.h"

#include "CallStackValue.h"
#include "ErrorDialog.h"
#include "ModalSeam.h"
#include "PendingError.h"
#include "ProblemReport.h"
#include "ProgramInfo.h"

#include <QApplication>
#include <QDateTime>
#include <QTime>

#include <functional>
#include <memory>

namespace {

struct State
{
    QStringList lines; // the call stack; belongs to the window and goes when it is closed
    QString progInfo;
    qint16 answer = 0;
    std::unique_ptr<ErrorDialog> dialog;
    bool reporting = false;
};

State &state()
{
    static State s;
    return s;
}

bool recordingPaused()
{
    const State &s = state();
    return s.dialog && s.dialog->isVisible();
}

void keepLimit(QStringList &lines)
{
    while (lines.size() > ErrPtnr::MaxCallStackLines)
        lines.removeLast();
}

QString errorText(const ErrorInfo &error)
{
    return QString::number(error.number) + QStringLiteral(" (") + error.description + u')';
}

QString caption()
{
    return state().progInfo + QStringLiteral(" - Error Message");
}

void ensureProgInfo()
{
    State &s = state();
    if (s.progInfo.isEmpty())
        s.progInfo = ProgramInfo::fileBaseName() + QStringLiteral("  V") + ProgramInfo::versionText();
}

// The protocol file is written before the dialog shows; a folder that cannot take it must not
// cost the user the dialog or the trap its answer.
void appendProtocol(const std::function<void()> &append)
{
    try {
        append();
    } catch (const std::exception &e) {
        qWarning("Protocol file not written: %s", e.what());
    } catch (...) {
        qWarning("Protocol file not written");
    }
}

// An error while another one is being reported (a timer tick during the modal wait): it goes to
// the protocol file only, and its procedure is left.
qint16 reportWithoutDialog(const QString &module, const QString &procedure)
{
    appendProtocol([&] {
        ensureProgInfo();
        ProblemReportData data;
        data.caption = caption();
        data.errorFrameCaption = ErrorDialog::errorFrameCaption();
        data.errorTitles = ErrorDialog::errorTitles();
        const ErrorInfo &error = PendingError::current();
        data.errorValues = {errorText(error), module, procedure, QString::number(error.line)};
        data.when = QDateTime::currentDateTime();
        data.callStackFrameCaption = ErrorDialog::callStackFrameCaption();
        data.callStack = state().lines;
        data.systemInfo = ProblemReport::currentSystemInfo();
        ProblemReport::appendToFile(ProblemReport::filePath(QStringLiteral(".EPT")), ProblemReport::build(data));
    });
    return 2;
}

ErrorDialog &ensureDialog()
{
    State &s = state();
    if (!s.dialog) {
        s.dialog = std::make_unique<ErrorDialog>();
        QObject::connect(s.dialog.get(), &ErrorDialog::answered, [](int answer) {
            state().answer = static_cast<qint16>(answer);
        });
    }
    return *s.dialog;
}

}

namespace {

// Formatting the local time consults the time zone on every call; entries come thousands a
// second, so the text is made once per second.
QString timeOfDayText()
{
    static qint64 second = -1;
    static QString text;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        second = now;
        text = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    }
    return text;
}

}

void ErrPtnr::CallStack(const QString &a)
{
    if (recordingPaused())
        return;
    QStringList &lines = state().lines;
    lines.prepend(timeOfDayText() + u' ' + a);
    keepLimit(lines);
}

void ErrPtnr::CallStackParam(const QString &ParamName, const QVariant &v)
{
    if (recordingPaused())
        return;
    QStringList &lines = state().lines;
    lines.insert(qMin<qsizetype>(1, lines.size()),
                 u'\t' + ParamName + QStringLiteral(":\t") + CallStackValue::render(v));
    keepLimit(lines);
}

qint16 ErrPtnr::OnError(const QString &AktModul, const QString &AktProc, int ContBits)
{
    State &s = state();
    if (s.reporting || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return reportWithoutDialog(AktModul, AktProc);
    s.reporting = true;
    const struct Done {
        ~Done() { state().reporting = false; }
    } done;

    try {
        ErrorDialog &dialog = ensureDialog();
        const ErrorInfo &error = PendingError::current();
        dialog.setErrorValues({errorText(error), AktModul, AktProc, QString::number(error.line)});
        ensureProgInfo();
        dialog.setWindowTitle(caption());
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        dialog.setCallStack(s.lines);
        dialog.ArrangeDialog(ContBits);
        appendProtocol([&dialog] { dialog.AppendProtocolFile(); });
        QApplication::beep();
        ModalSeam::execDialog(dialog);
        if (dialog.closedBySystem()) {
            s.dialog.reset();
            s.lines.clear();
        }
    } catch (...) {
        // The dialog could not be shown: leave the failing procedure.
        return 2;
    }
    return s.answer;
}

void ErrPtnr::SetProgInfo(const QString &Text)
{
    state().progInfo = Text;
}

QString ErrPtnr::LPSTRToVBString(QString s)
{
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    return nul < 0 ? QString() : s.left(nul);
}

QStringList ErrPtnr::callStackLines()
{
    return state().lines;
}

QString ErrPtnr::progInfo()
{
    return state().progInfo;
}

bool ErrPtnr::isDialogVisible()
{
    return recordingPaused();
}

ErrorDialog *ErrPtnr::dialog()
{
    return state().dialog.get();
}

void ErrPtnr::resetForTesting()
{
    State &s = state();
    s.dialog.reset();
    s.lines.clear();
    s.progInfo.clear();
    s.answer = 0;
    s.reporting = false;
}
