/*
 * Keeps an ini-style text in memory as a list of sections, each with its entries in file order.
 * load() fills that list, the accessors search it through the two find() overloads, and save()
 * writes the text anew from it. Comment lines and ignored lines are therefore not written back.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}

bool IniFile::load(const QString &path)
{
    // Cleared before the file is opened, so a failed load leaves no sections from an earlier one.
    m_sections.clear();
    m_ignoredLines = 0;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    Section *current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // Trimming also drops the '\r' of CRLF line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = find(name);
            // A repeated section continues the first: entries under a later "[a]" join "[A]",
            // which keeps its spelling.
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // "=x" (position 0) has no key and is counted as ignored; "x=" is kept with an empty
        // value.
        if (eq <= 0 || !current) {
            ++m_ignoredLines;
            continue;
        }
        // Only the first '=' separates: "a=b=c" gives key "a" and value "b=c".
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool replaced = false;
        // For a duplicate key the last value wins, at the place and in the spelling of the first.
        for (auto &entry : current->entries) {
            if (same(entry.first, key)) {
                entry.second = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.append({key, value});
    }
    return true;
}

bool IniFile::save(const QString &path) const
{
    QString text;
    for (const Section &section : m_sections) {
        if (!text.isEmpty())
            text += u'\n';
        text += u'[' + section.name + QStringLiteral("]\n");
        for (const auto &entry : section.entries)
            text += entry.first + u'=' + entry.second + u'\n';
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: after a failed write commit() returns false and the old file
    // stays.
    file.write(text.toUtf8());
    return file.commit();
}

// The default stands in only for a missing entry; one with an empty value returns empty.
QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const Section *s = find(section)) {
        for (const auto &entry : s->entries) {
            if (same(entry.first, key))
                return entry.second;
        }
    }
    return defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // Line breaks would split the entry; a value is one line.
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    // Trimmed as load() does, so the value reads back the same after a save.
    clean = clean.trimmed();
    Section *s = find(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (auto &entry : s->entries) {
        if (same(entry.first, key)) {
            entry.second = clean;
            return;
        }
    }
    s->entries.append({key, clean});
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = find(section)) {
        for (const auto &entry : s->entries)
            names << entry.first;
    }
    return names;
}

bool IniFile::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

// Stopping at the first match is enough, since load() and setValue() look a name up before
// appending it.
void IniFile::removeSection(const QString &section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (same(m_sections.at(i).name, section)) {
            m_sections.removeAt(i);
            return;
        }
    }
}

// The pointer leads into m_sections and holds only until that list is changed.
const IniFile::Section *IniFile::find(const QString &section) const
{
    for (const Section &s : m_sections) {
        if (same(s.name, section))
            return &s;
    }
    return nullptr;
}

IniFile::Section *IniFile::find(const QString &section)
{
    for (Section &s : m_sections) {
        if (same(s.name, section))
            return &s;
    }
    return nullptr;
}
