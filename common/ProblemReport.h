#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The operating system's lines of the problem report.
struct SystemInfo
{
    QString system;  // the system's name
    QString version; // "major.minor"
    QString build;   // low 16 bits of the build number, three blanks, the additional version text
};

// What the error dialog shows at the moment a report is built.
struct ProblemReportData
{
    QString caption;               // ProgInfo + " - Error Message"
    QString errorFrameCaption;     // "Error Description:"
    QStringList errorTitles;       // four titles, "Error-No.:" ... "Zeilen-Nr.:"
    QStringList errorValues;       // the four values beside them
    QDateTime when;
    QString callStackFrameCaption; // "CallStack:"
    QStringList callStack;         // top (newest) first
    SystemInfo systemInfo;
};

namespace ProblemReport {

// The frame captions and error titles of the error window, as the report repeats them.
QString errorFrameCaption();
QString callStackFrameCaption();
QStringList errorTitles();

// The report text; every line ends with CR LF.
QString build(const ProblemReportData &data);

// System lines of the running machine (Qt's system information: product name, kernel version).
SystemInfo currentSystemInfo();
// Same from a name and a kernel version text such as "6.1.0-18-amd64".
SystemInfo systemInfoFrom(const QString &productName, const QString &kernelVersion);

// A C string buffer read back: the part of `s` before its first NUL; empty when it holds none.
QString textBeforeNul(const QString &s);

// The printed lines of a report: word-wrapped at 73 characters, continuation lines indented
// by 20 blanks.
QStringList wrapForPrint(const QString &report);

// <program folder>/<program file name><extension>, extension with its dot (".EPT", ".ERR").
QString filePath(const QString &extension);

// Appends the report and one empty line (CR LF). Throws RuntimeError when the file cannot be
// opened or written.
void appendToFile(const QString &path, const QString &report);

}
