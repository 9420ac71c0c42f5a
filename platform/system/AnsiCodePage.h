#pragma once

#include <QByteArray>
#include <QString>

// The ANSI code page profile files are kept in: Windows-1252 (Latin-1 plus the printable
// characters the Windows code page puts at 0x80..0x9F, such as the euro sign). Files written by
// the programs on Windows are in this code page, so umlauts keep their single-byte form here.
namespace AnsiCodePage {
// A character the code page cannot hold becomes "?", as the Windows conversion does.
QByteArray encode(const QString &text);
// Every byte maps to a character; the five bytes the code page leaves undefined map to the
// control character of the same value.
QString decode(const QByteArray &bytes);
}
