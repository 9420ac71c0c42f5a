#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A small profile file: "[Section]" lines and "Key=Value" lines, names compared without regard
// to case, order and unknown entries kept when the file is written back. UTF-8.
class IniFile
{
public:
    // A missing file loads as empty and succeeds; an unreadable one fails.
    bool load(const QString &path);
    // Replaces the file atomically.
    bool save(const QString &path) const;

    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;
    // Lines of the last load that are no section, no "Key=Value" in a section and no comment.
    int ignoredLines() const { return m_ignoredLines; }
    void removeSection(const QString &section);

private:
    struct Section
    {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    const Section *find(const QString &section) const;
    Section *find(const QString &section);

    QList<Section> m_sections;
    int m_ignoredLines = 0;
};
