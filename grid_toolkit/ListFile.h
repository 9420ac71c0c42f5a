#pragma once

#include <QString>
#include <QStringList>

// List files of the type-ahead combo: plain text, one entry per line, each line ended by
// CR LF, the whole file in one encoding. Written in the ANSI code page (Windows-1252) when
// every entry fits it and the bytes do not read as UTF-8, else in UTF-8; read as UTF-8 when the
// bytes are valid UTF-8, else as Windows-1252.
namespace ListFile {

// Error numbers of a failed read or write.
constexpr long FileNotFound = 53;
constexpr long PermissionDenied = 70;
constexpr long PathFileAccessError = 75;
constexpr long PathNotFound = 76;

// Writes the entries to a temporary file beside `fileName` and renames it over the file, so a
// failed write leaves the old file whole. Append keeps the file's lines before the new ones and
// its encoding; when that cannot hold a new entry, the whole file is written again in UTF-8.
// 0 on success, else the error number.
long write(const QString &fileName, const QStringList &entries, bool append);

// Reads every line (without its line end; a final line end gives no empty entry).
// 0 on success, else the error number; `entries` is then left alone.
long read(const QString &fileName, QStringList &entries);

} // namespace ListFile
