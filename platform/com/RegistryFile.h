#pragma once

#include "IniFile.h"

#include <QString>

#include <functional>

// The class registry of a program folder, a text file in INI form:
//
//   [CLSID\{class id}]
//   ProgID=Maker.Control
//   InprocServer=libcontrol.so
//
// Section names and keys are matched without regard to case; order is kept. A library path
// without a folder is relative to the registry's folder, so the program folder may move.
class RegistryFile
{
public:
    using Values = IniFile::Entries;

    static QString fileName();
    static QString pathIn(const QString &folder);

    explicit RegistryFile(QString path);

    const QString &path() const { return m_path; }
    QString folder() const;

    // A missing file reads as empty. Throws RuntimeError when the file cannot be read or a
    // line is neither a section, a key=value pair, a comment nor blank.
    void load();
    // Replaces the file atomically. Throws RuntimeError on failure.
    void save() const;

    bool hasSection(const QString &section) const;
    // Empty when the section or key is missing.
    QString value(const QString &section, const QString &key) const;
    // Replaces the whole section, or appends it.
    void setSection(const QString &section, const Values &values);
    bool removeSection(const QString &section);
    bool isEmpty() const { return m_file.isEmpty(); }

    // Load, change and save under a lock file, so that two registrations at the same time
    // never lose each other's entries.
    static void modify(const QString &path, const std::function<void(RegistryFile &)> &change);

private:
    QString m_path;
    IniFile m_file;
};
