/*
 * Holds an INI file as a list of sections, each with a list of key and value pairs, and writes the
 * file anew from that list. Sections are looked up with find before one is appended, so a name
 * occurs once whatever its case, and the first match is the only one. Comments are skipped on
 * loading, so a save writes just the header comment, the sections and their entries.
 */
#include "IniFile.h"

#include "AtomicFile.h"

#include <QFile>

namespace {

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line break left in a value would start a new line in the saved file, which the next load would
// read as another entry or a damaged line.
QString oneLine(QString value)
{
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    return value.trimmed();
}

}

bool IniFile::load(const QString &path)
{
    // Cleared before the file is opened, so a failed load leaves no sections of an earlier file
    // behind. The header comment is not touched.
    m_sections.clear();
    m_damagedLine = 0;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(file.readAll());
    Section *current = nullptr;
    const QStringList lines = text.split(u'\n');
    int lineNumber = 0;
    for (QString line : lines) {
        ++lineNumber;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // "[]" is too short for a header and ends up as a damaged line.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() > 2) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A repeated header continues the earlier section, so the entries of both are merged.
            // Appending may move the list's elements, which is why current is set again right
            // after it.
            current = find(name);
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // "=x" has no key, and an entry before the first header has no section to go to.
        if (eq <= 0 || !current) {
            if (m_damagedLine == 0)
                m_damagedLine = lineNumber;
            continue;
        }
        // Only the first "=" splits the line: "a=b=c" gives the key "a" and the value "b=c".
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool replaced = false;
        // Of several equal keys the last value wins, in the place and spelling of the first.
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
    if (!m_headerComment.isEmpty())
        text += QStringLiteral("; ") + oneLine(m_headerComment) + u'\n';
    for (const Section &section : m_sections) {
        if (!text.isEmpty())
            text += u'\n';
        text += u'[' + section.name + QStringLiteral("]\n");
        for (const auto &entry : section.entries)
            text += entry.first + u'=' + entry.second + u'\n';
    }
    return AtomicFile::replace(path, text.toUtf8());
}

bool IniFile::modify(const QString &path, const std::function<bool(IniFile &)> &change)
{
    // Loading inside the lock makes the change start from what the previous writer saved. The
    // chain stops at the first false, so a change that returns false leaves the file as it was.
    // The IniFile is new, so the change must set a header comment if the file is to have one.
    return AtomicFile::underLock(path, [&] {
        IniFile file;
        return file.load(path) && change(file) && file.save(path);
    });
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    // A key that is present with an empty value gives the empty text, not the default.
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
    const QString clean = oneLine(value);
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

void IniFile::setSection(const QString &section, const Entries &entries)
{
    Entries clean;
    for (const auto &entry : entries)
        clean.append({oneLine(entry.first), oneLine(entry.second)});
    if (Section *s = find(section))
        s->entries = clean;
    else
        m_sections.append(Section{section, clean});
}

bool IniFile::removeSection(const QString &section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (same(m_sections.at(i).name, section)) {
            m_sections.removeAt(i);
            return true;
        }
    }
    return false;
}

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
