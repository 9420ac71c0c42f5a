#include "RegistryFile.h"

#include "RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QTextStream>

namespace {
const QString source = QStringLiteral("ClassRegistry");

[[noreturn]] void fail(const QString &text)
{
    throw RuntimeError(ErrorNumber::PathFileAccessError, text, source);
}
}

QString RegistryFile::fileName()
{
    return QStringLiteral("ClassRegistry.ini");
}

QString RegistryFile::pathIn(const QString &folder)
{
    return folder + u'/' + fileName();
}

RegistryFile::RegistryFile(QString path)
    : m_path(std::move(path))
{
}

QString RegistryFile::folder() const
{
    return QFileInfo(m_path).absolutePath();
}

void RegistryFile::load()
{
    m_sections.clear();
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("Cannot read the class registry '") + m_path + QStringLiteral("': ")
             + file.errorString());
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() > 2) {
            m_sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const int eq = line.indexOf(u'=');
        if (eq > 0 && !m_sections.isEmpty()) {
            m_sections.last().values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
            continue;
        }
        fail(QStringLiteral("The class registry '") + m_path + QStringLiteral("' is damaged at line ")
             + QString::number(lineNumber) + u'.');
    }
}

void RegistryFile::save() const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        fail(QStringLiteral("Cannot write the class registry '") + m_path + QStringLiteral("': ")
             + file.errorString());
    QTextStream out(&file);
    out << "; Classes served by the control libraries of this folder.\n";
    for (const Section &section : m_sections) {
        out << '\n' << '[' << section.name << "]\n";
        for (const auto &value : section.values)
            out << value.first << '=' << value.second << '\n';
    }
    out.flush();
    if (!file.commit())
        fail(QStringLiteral("Cannot write the class registry '") + m_path + QStringLiteral("': ")
             + file.errorString());
}

bool RegistryFile::hasSection(const QString &section) const
{
    return indexOf(section) >= 0;
}

QString RegistryFile::value(const QString &section, const QString &key) const
{
    const int i = indexOf(section);
    if (i < 0)
        return QString();
    for (const auto &value : m_sections.at(i).values) {
        if (value.first.compare(key, Qt::CaseInsensitive) == 0)
            return value.second;
    }
    return QString();
}

void RegistryFile::setSection(const QString &section, const Values &values)
{
    const int i = indexOf(section);
    if (i < 0)
        m_sections.append({section, values});
    else
        m_sections[i] = {section, values};
}

bool RegistryFile::removeSection(const QString &section)
{
    const int i = indexOf(section);
    if (i < 0)
        return false;
    m_sections.removeAt(i);
    return true;
}

void RegistryFile::modify(const QString &path, const std::function<void(RegistryFile &)> &change)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        fail(QStringLiteral("The class registry '") + path + QStringLiteral("' is locked."));
    RegistryFile registry(path);
    registry.load();
    change(registry);
    registry.save();
}

int RegistryFile::indexOf(const QString &section) const
{
    for (int i = 0; i < m_sections.size(); ++i) {
        if (m_sections.at(i).name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
