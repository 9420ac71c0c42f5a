#include "ListFile.h"

#include "AnsiCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

long openError(const QString &fileName, bool forReading)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.absoluteDir().exists())
        return ListFile::PathNotFound;
    if (forReading && !info.exists())
        return ListFile::FileNotFound;
    if (info.isDir())
        return ListFile::PathFileAccessError;
    return ListFile::PermissionDenied;
}

QByteArray encode(const QStringList &entries)
{
    QString text;
    for (const QString &entry : entries)
        text += entry + QLatin1String("\r\n");
    const QByteArray ansi = AnsiCodePage::encode(text);
    if (AnsiCodePage::decode(ansi) == text)
        return ansi;
    return text.toUtf8();
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return AnsiCodePage::decode(bytes);
}

} // namespace

namespace ListFile {

long write(const QString &fileName, const QStringList &entries, bool append)
{
    QByteArray bytes;
    if (append && QFileInfo::exists(fileName)) {
        QFile old(fileName);
        if (!old.open(QIODevice::ReadOnly))
            return openError(fileName, true);
        bytes = old.readAll();
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
    }
    bytes += encode(entries);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return openError(fileName, false);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return PathFileAccessError;
    }
    if (!file.commit())
        return PathFileAccessError;
    return 0;
}

long read(const QString &fileName, QStringList &entries)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return openError(fileName, true);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return PathFileAccessError;
    QStringList lines = decode(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    entries = lines;
    return 0;
}

} // namespace ListFile
