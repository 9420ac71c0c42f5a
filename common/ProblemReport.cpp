/*
 * Composes the text of an error report and brings it to a file or into printable lines. build()
 * joins the dialog's texts and the system lines into one string with CR LF line ends.
 * wrapForPrint() and appendToFile() each take such a string and add one more CR LF, so both end
 * with an empty line after the closing separator. File failures leave as RuntimeError with the
 * path as source.
 */
#include "ProblemReport.h"

#include "ProgramFolder.h"
#include "ProgramInfo.h"
#include "RuntimeError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

const QString crlf = QStringLiteral("\r\n");

QString separator() { return QString(70, u'-'); }
QString indent() { return QString(10, u' '); }

}

QString ProblemReport::errorFrameCaption() { return QStringLiteral("Error Description:"); }

QString ProblemReport::callStackFrameCaption() { return QStringLiteral("CallStack:"); }

QStringList ProblemReport::errorTitles()
{
    return {QStringLiteral("Error-No.:"), QStringLiteral("Module:"), QStringLiteral("Procedure:"),
            QStringLiteral("Zeilen-Nr.:")};
}

QString ProblemReport::build(const ProblemReportData &data)
{
    QString r;
    const auto line = [&r](const QString &text) { r += text + crlf; };
    const auto field = [&line](const QString &title, const QString &value) {
        line(indent() + title + u'\t' + value);
    };

    line(separator());
    line(QStringLiteral("P R O B L E M - R E P O R T       Quillset"));
    line(separator());
    line(data.caption);
    line(separator());
    line(data.errorFrameCaption.toUpper());
    // The titles set the number of lines; value(i) gives an empty text where a value is missing,
    // so a short value list is harmless.
    for (int i = 0; i < data.errorTitles.size(); ++i)
        field(data.errorTitles.at(i), data.errorValues.value(i));
    field(QStringLiteral("Date/Time:"), data.when.date().toString(QStringLiteral("MM-dd-yyyy")) + QStringLiteral(" / ")
              + data.when.time().toString(QStringLiteral("HH:mm:ss")));
    line(separator());
    line(data.callStackFrameCaption.toUpper());
    for (const QString &entry : data.callStack)
        line(indent() + entry);
    line(separator());
    line(QStringLiteral("SYSTEMINFO:"));
    field(QStringLiteral("System:"), data.systemInfo.system);
    field(QStringLiteral("Version:"), data.systemInfo.version);
    field(QStringLiteral("Build:"), data.systemInfo.build);
    line(separator());
    return r;
}

SystemInfo ProblemReport::currentSystemInfo()
{
    QString name = QSysInfo::prettyProductName();
    if (name.isEmpty())
        name = QSysInfo::kernelType();
    return systemInfoFrom(name, QSysInfo::kernelVersion());
}

SystemInfo ProblemReport::systemInfoFrom(const QString &productName, const QString &kernelVersion)
{
    // "6.1.0-18-amd64" splits into 6, 1, 0 and "-18-amd64", giving version "6.1" and build "0
    // -18-amd64". Absent parts count as 0, so "10" gives "10.0". A text that does not start with a
    // digit gives zeros and is kept whole as additional text.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = numbers.match(kernelVersion);
    const long major = m.hasMatch() ? m.captured(1).toLong() : 0;
    const long minor = m.hasMatch() ? m.captured(2).toLong() : 0;
    const long build = m.hasMatch() ? m.captured(3).toLong() : 0;
    const QString extra = m.hasMatch() ? m.captured(4) : kernelVersion;
    // The additional text is read like a C string buffer: up to its first NUL.
    const QString additional = textBeforeNul(extra + QChar(u'\0'));
    // The mask keeps the low 16 bits: build 65537 is shown as 1.
    return {productName, QString::number(major) + u'.' + QString::number(minor),
            QString::number(build & 0xFFFF) + QStringLiteral("   ") + additional};
}

// A text without a NUL yields nothing, which is why systemInfoFrom() appends one before it calls
// this.
QString ProblemReport::textBeforeNul(const QString &s)
{
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    return nul < 0 ? QString() : s.left(nul);
}

QStringList ProblemReport::wrapForPrint(const QString &report)
{
    constexpr int maxColumns = 73;
    const QString continuation(20, u' ');
    QStringList printed;
    QStringList sources = QString(report + crlf).split(crlf);
    sources.removeLast(); // text after the last CR LF is not printed
    for (const QString &source : std::as_const(sources)) {
        // The added blank ends the last word, so indexOf() below finds a blank for every word.
        // Without it the search would return -1, start would fall back to 0 and the loop would not
        // end.
        const QString text = source + u' ';
        QString output;
        int count = 0;
        int start = 0;
        while (start < text.size()) {
            const int blank = text.indexOf(u' ', start);
            // A word carries its trailing blank, which counts towards the width. Each further
            // blank in a row is a word of its own, so indentation survives.
            const QString word = text.mid(start, blank - start + 1);
            start = blank + 1;
            count += word.size();
            // Two words of 40 characters make 80, so the first is printed and the second opens a
            // continuation line. A word that is too long at the start of a line finds output
            // empty: no empty line is printed and the word stays whole.
            if (count > maxColumns) {
                if (!output.isEmpty()) {
                    printed << output;
                    output = continuation;
                }
                count = word.size();
            }
            output += word;
        }
        if (!output.isEmpty())
            printed << output;
    }
    return printed;
}

QString ProblemReport::filePath(const QString &extension)
{
    QString folder = ProgramFolder::path();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + ProgramInfo::fileBaseName() + extension;
}

void ProblemReport::appendToFile(const QString &path, const QString &report)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw RuntimeError(ErrorNumber::PathFileAccessError, QStringLiteral("Path/File access error (") + file.errorString() + u')', path);
    // The length is compared in bytes after the UTF-8 conversion, as an umlaut takes two. The
    // flush pushes buffered data out, so that a full disk shows up here.
    const QByteArray bytes = QString(report + crlf).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw RuntimeError(ErrorNumber::DiskFull, QStringLiteral("Disk full (") + file.errorString() + u')', path);
    file.close();
    // close() returns nothing, so a late failure can be seen only through error().
    if (file.error() != QFileDevice::NoError)
        throw RuntimeError(ErrorNumber::DiskFull, QStringLiteral("Disk full (") + file.errorString() + u')', path);
}
