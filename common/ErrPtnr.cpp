#include "ErrPtnr.h"

#include "CallStackValue.h"
#include "PendingError.h"
#include "ProblemReport.h"
#include "ProgramInfo.h"

#include <QDateTime>
#include <QTime>

namespace {

struct State
{
    QStringList lines; // the call stack; belongs to the window and goes when it is closed
    QString progInfo;
    qint16 answer = 0;
    ErrorPresenter *presenter = nullptr;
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
    return s.presenter && s.presenter->isShowing();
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

// What the window shows for the pending error, and what the protocol file receives.
ProblemReportData reportData(const QString &module, const QString &procedure)
{
    ensureProgInfo();
    ProblemReportData data;
    data.caption = caption();
    data.errorFrameCaption = ProblemReport::errorFrameCaption();
    data.errorTitles = ProblemReport::errorTitles();
    const ErrorInfo &error = PendingError::current();
    data.errorValues = {errorText(error), module, procedure, QString::number(error.line)};
    data.when = QDateTime::currentDateTime();
    data.callStackFrameCaption = ProblemReport::callStackFrameCaption();
    data.callStack = state().lines;
    data.systemInfo = ProblemReport::currentSystemInfo();
    return data;
}

// The protocol file is written before the window shows; a folder that cannot take it must not
// cost the user the window or the trap its answer.
void appendProtocol(const ProblemReportData &data)
{
    try {
        ProblemReport::appendToFile(ProblemReport::filePath(QStringLiteral(".EPT")), ProblemReport::build(data));
    } catch (const std::exception &e) {
        qWarning("Protocol file not written: %s", e.what());
    } catch (...) {
        qWarning("Protocol file not written");
    }
}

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
    // An error while another one is being reported (a timer tick during the modal wait) goes to
    // the protocol file only, and its procedure is left.
    if (s.reporting || !s.presenter || !s.presenter->canShow()) {
        try {
            appendProtocol(reportData(AktModul, AktProc));
        } catch (...) {
        }
        return 2;
    }
    s.reporting = true;
    const struct Done {
        ~Done() { state().reporting = false; }
    } done;

    try {
        const ProblemReportData data = reportData(AktModul, AktProc);
        appendProtocol(data);
        const std::optional<qint16> answer = s.presenter->show(data, ContBits);
        if (answer) {
            s.answer = *answer;
        } else {
            s.presenter->discard();
            s.lines.clear();
        }
    } catch (...) {
        // The window could not be shown: leave the failing procedure.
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
    return ProblemReport::textBeforeNul(s);
}

void ErrPtnr::setPresenter(ErrorPresenter *presenter)
{
    state().presenter = presenter;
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

void ErrPtnr::resetForTesting()
{
    State &s = state();
    if (s.presenter)
        s.presenter->discard();
    s.lines.clear();
    s.progInfo.clear();
    s.answer = 0;
    s.reporting = false;
}
