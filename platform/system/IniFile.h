#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// A settings file of our own in INI form (SMS.ini, ClassRegistry.ini): "[Section]" lines and
// "Key=Value" lines, names compared without regard to case, order kept, UTF-8. Lines starting
// with ";" or "#" are comments. Written whole and atomically (AtomicFile.h). The profile files
// the programs share with their users are ProfileFile's.
class IniFile
{
public:
    using Entries = QList<QPair<QString, QString>>;

    // A missing file loads as empty and succeeds; an unreadable one fails.
    bool load(const QString &path);
    // The first line that is neither a section, a key=value pair, a comment nor blank (1-based);
    // 0 when the last load met none. Such lines are skipped.
    int damagedLine() const { return m_damagedLine; }
    // Replaces the file atomically: the header comment, then each section after a blank line.
    bool save(const QString &path) const;
    // Loads, changes and saves under the file's lock, so that two writers at the same time never
    // lose each other's entries. False when the lock, the load, `change` or the save fails.
    static bool modify(const QString &path, const std::function<bool(IniFile &)> &change);

    // One comment line written first ("; " and the text); empty for none.
    void setHeaderComment(const QString &text) { m_headerComment = text; }

    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    // A value is one line: line breaks become blanks, blanks around it go.
    void setValue(const QString &section, const QString &key, const QString &value);
    // Replaces the whole section, or appends it.
    void setSection(const QString &section, const Entries &entries);
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;
    bool removeSection(const QString &section);
    bool isEmpty() const { return m_sections.isEmpty(); }

private:
    struct Section
    {
        QString name;
        Entries entries;
    };
    const Section *find(const QString &section) const;
    Section *find(const QString &section);

    QList<Section> m_sections;
    QString m_headerComment;
    int m_damagedLine = 0;
};
