#include "ListFile.h"

#include "AnsiCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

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

// How Load reads a file: as UTF-8 when the bytes are valid UTF-8, else as ANSI.
QString decode(const QByteArray &bytes, bool *utf8 = nullptr)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (utf8)
        *utf8 = !decoder.hasError();
    return decoder.hasError() ? AnsiCodePage::decode(bytes) : text;
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The whole text in one encoding: ANSI when it holds the text and reads back as the same text
// (ANSI bytes that happen to be valid UTF-8 would not), else UTF-8; UTF-8 too when asked.
QByteArray encode(const QString &text, bool utf8)
{
    if (!utf8) {
        const QByteArray ansi = AnsiCodePage::encode(text);
        if (decode(ansi) == text)
            return ansi;
    }
    return text.toUtf8();
}

} // namespace

namespace ListFile {

long write(const QString &fileName, const QStringList &entries, bool append)
{
    // Appending reads the file as Load would and writes it again whole with the new lines, in
    // the file's encoding or, where that cannot hold a new entry, all of it in UTF-8.
    QString text;
    bool utf8 = false;
    if (append && QFileInfo::exists(fileName)) {
        QFile old(fileName);
        if (!old.open(QIODevice::ReadOnly))
            return openError(fileName, true);
        const QByteArray bytes = old.readAll();
        text = decode(bytes, &utf8);
        utf8 = utf8 && !isAscii(bytes); // plain ASCII commits to neither
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += QLatin1String("\r\n");
    }
    for (const QString &entry : entries)
        text += entry + QLatin1String("\r\n");
    const QByteArray bytes = encode(text, utf8);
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
