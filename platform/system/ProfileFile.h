#pragma once

#include <QString>

#include <optional>

// Profile files: "[section]" headers followed by "key=value" lines, read and written with the
// rules the Windows profile functions follow, so files from the Windows programs keep working.
//
// Matching: section and key names are compared without regard to case (umlauts included),
// blanks around them ignored; the first section of a name and its first key of a name count.
// Lines starting with ";" are comments; a line in a section without "=" is a key without a
// value (it reads as missing). Comments, blank lines and lines nobody understands are kept
// byte for byte when the file is written, and so is the file's line ending (CR LF for a new file).
//
// Encoding: the ANSI code page (Windows-1252, see AnsiCodePage.h). A file that starts with the
// UTF-8 byte order mark is read and written as UTF-8 and keeps its mark.
//
// The file name is used as given: a name without a folder is relative to the current folder.
namespace ProfileFile {

// GetPrivateProfileStringA for one key: the key's value with blanks around it removed and one
// pair of enclosing quotes (" or ') taken off, or `defaultValue` without its trailing blanks
// when the file, section or value is missing or unreadable. The result is cut to
// bufferSize - 1 characters (the buffer keeps one place for its terminator); a size below 1
// gives an empty text.
QString readString(const QString &fileName, const QString &section, const QString &key,
                   const QString &defaultValue, int bufferSize);

// WritePrivateProfileStringA. With a key and a value: sets the key, creating the file, the
// section (at the end of the file) or the key (after the section's last entry) as needed.
// Without a key (nullopt): removes every section of that name with its entries. Without a value:
// removes the key from every section of that name. True on success.
//
// The file is replaced atomically (a temporary file renamed over it), so a crash leaves either
// the old or the new file; writers of the same file take turns through a lock file beside it.
// Refused (false, file unchanged): an existing file that cannot be read or written, a folder
// that cannot be written, a name or value holding a line break or NUL, an empty key or one
// holding "=" or starting with "[" or ";".
bool writeString(const QString &fileName, const QString &section, const std::optional<QString> &key,
                 const std::optional<QString> &value);

} // namespace ProfileFile
