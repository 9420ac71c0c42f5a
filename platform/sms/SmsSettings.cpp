/*
 * Turns an ini file's numbered service list and the section of each listed service into SmsService
 * values, and writes them back. load() fills the parsed file, the service list and the names it
 * found; setServices() swaps the list in memory, and save() writes that list over a freshly read
 * copy of the file. The remembered names tie the two together, as they tell save() which sections
 * belonged to services since renamed or dropped. problems() judges what is in memory against the
 * folders on disk, so it needs a load() first.
 */
#include "SmsSettings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString servicesSection = QStringLiteral("Services");

// Other words, a typo or an empty value count as no; an absent setting gets its default from the
// caller.
bool yes(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("on") || v == QLatin1String("1");
}

}

// Compares names with regard to case, unlike service(), and `checked` as it is set: an empty one
// differs from the default path written out, though checkedFolder() gives the same for both.
bool SmsService::operator==(const SmsService &o) const
{
    return name == o.name && type == o.type && outgoing == o.outgoing && checked == o.checked && sent == o.sent
        && failed == o.failed && reports == o.reports && report == o.report && countryCode == o.countryCode;
}

QString SmsService::checkedFolder() const
{
    return checked.isEmpty() ? defaultChecked(outgoing) : checked;
}

QString SmsService::defaultChecked(const QString &outgoing)
{
    // Without this an empty path would yield a folder relative to the program's working directory.
    if (outgoing.isEmpty())
        return QString();
    // Works on the text alone: "/var/spool/sms/outgoing" becomes
    // "/var/spool/sms/outgoing/../checked" and then "/var/spool/sms/checked".
    return QDir::cleanPath(QDir(outgoing).filePath(QStringLiteral("../checked")));
}

QString SmsSettings::pathIn(const QString &folder)
{
    return QDir(folder).filePath(fileName());
}

bool SmsSettings::isValidServiceName(const QString &name)
{
    if (name.trimmed().isEmpty() || name != name.trimmed())
        return false;
    // The service's section would be the list itself, in whatever case it is written.
    if (name.compare(servicesSection, Qt::CaseInsensitive) == 0)
        return false;
    // These characters have a meaning in ini syntax, and control characters include line breaks; a
    // name has to survive both as a value and as a header.
    for (const QChar c : name) {
        if (c == u'[' || c == u']' || c == u'=' || c == u';' || c == u'#' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool SmsSettings::load(const QString &folder)
{
    // Emptied before reading, so a failed load leaves no services of an earlier one behind.
    m_services.clear();
    m_loadedNames.clear();
    m_fileFound = QFileInfo::exists(pathIn(folder));
    if (!m_ini.load(pathIn(folder)))
        return false;

    QList<QPair<int, QString>> listed;
    const QStringList keys = m_ini.keys(servicesSection);
    for (const QString &key : keys) {
        bool ok = false;
        const int number = key.toInt(&ok);
        const QString name = m_ini.value(servicesSection, key);
        // Entries whose key is no positive number, or that name nothing, are passed over.
        if (ok && number > 0 && !name.isEmpty())
            listed.append({number, name});
    }
    // Sorted by number, not as text, so that 2 comes before 10. Gaps don't matter.
    std::sort(listed.begin(), listed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    for (const auto &entry : listed) {
        const QString &name = entry.second;
        // With "1=D1" and "2=d1" only the first is kept, as lookups ignore case and could not
        // reach the second.
        if (service(name))
            continue;
        SmsService s;
        s.name = name;
        s.type = m_ini.value(name, QStringLiteral("Type"));
        s.outgoing = m_ini.value(name, QStringLiteral("Outgoing"));
        s.checked = m_ini.value(name, QStringLiteral("Checked"));
        s.sent = m_ini.value(name, QStringLiteral("Sent"));
        s.failed = m_ini.value(name, QStringLiteral("Failed"));
        s.reports = m_ini.value(name, QStringLiteral("Reports"));
        s.report = yes(m_ini.value(name, QStringLiteral("Report"), QStringLiteral("yes")));
        s.countryCode = m_ini.value(name, QStringLiteral("CountryCode"));
        m_services.append(s);
        m_loadedNames.append(name);
    }
    return true;
}

bool SmsSettings::save(const QString &folder)
{
    // Reread under the file's lock, so that what others wrote meanwhile outside the services
    // survives.
    IniFile saved;
    const bool written = IniFile::modify(pathIn(folder), [&](IniFile &fresh) {
        // Covers services renamed or removed since loading: when D1 became D2, the old [D1]
        // section goes here.
        for (const QString &name : std::as_const(m_loadedNames))
            fresh.removeSection(name);
        // The names in the file may differ from those loaded; their sections go too. This has to
        // come before the list is removed, since the names are read from it.
        const QStringList listedKeys = fresh.keys(servicesSection);
        for (const QString &key : listedKeys)
            fresh.removeSection(fresh.value(servicesSection, key));
        fresh.removeSection(servicesSection);

        // The list is numbered anew from 1 without gaps: entries 1 and 5 come back as 1 and 2.
        int number = 0;
        for (const SmsService &s : std::as_const(m_services))
            fresh.setValue(servicesSection, QString::number(++number), s.name);
        for (const SmsService &s : std::as_const(m_services)) {
            fresh.setValue(s.name, QStringLiteral("Type"), s.type);
            fresh.setValue(s.name, QStringLiteral("Outgoing"), s.outgoing);
            // Written as set, not as checkedFolder() resolves it, so an empty entry keeps
            // following Outgoing.
            fresh.setValue(s.name, QStringLiteral("Checked"), s.checked);
            fresh.setValue(s.name, QStringLiteral("Sent"), s.sent);
            fresh.setValue(s.name, QStringLiteral("Failed"), s.failed);
            fresh.setValue(s.name, QStringLiteral("Reports"), s.reports);
            fresh.setValue(s.name, QStringLiteral("Report"), s.report ? QStringLiteral("yes") : QStringLiteral("no"));
            fresh.setValue(s.name, QStringLiteral("CountryCode"), s.countryCode);
        }
        saved = fresh;
        return true;
    });
    if (!written)
        return false;
    // Taken over only after a successful write. After a failed one the old names remain, and
    // another try still removes their sections.
    m_ini = saved;
    m_loadedNames = serviceNames();
    return true;
}

QString SmsSettings::serviceName(int index) const
{
    if (index < 0 || index >= m_services.size())
        return QString();
    return m_services.at(index).name;
}

QStringList SmsSettings::serviceNames() const
{
    QStringList names;
    for (const SmsService &s : m_services)
        names << s.name;
    return names;
}

// The pointer leads into m_services, so it must not be kept across load() or setServices().
const SmsService *SmsSettings::service(const QString &name) const
{
    for (const SmsService &s : m_services) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

QStringList SmsSettings::problems() const
{
    QStringList out;
    if (!m_fileFound)
        return out;
    if (m_ini.damagedLine() > 0)
        out << fileName() + QStringLiteral(": line ") + QString::number(m_ini.damagedLine())
                + QStringLiteral(" is no setting");
    if (m_services.isEmpty())
        out << fileName() + QStringLiteral(": no SMS service listed in [Services]");
    for (const SmsService &s : m_services) {
        if (s.type.compare(serviceTypeSmstools(), Qt::CaseInsensitive) != 0) {
            out << QStringLiteral("SMS service ") + s.name + QStringLiteral(": unknown type '") + s.type + u'\'';
            // The folders are judged only for the known type; each service adds at most one line.
            continue;
        }
        const QFileInfo outgoing(s.outgoing);
        // Without a look into the checked folder a withdrawal cannot tell what the daemon has
        // begun to send.
        const QFileInfo checked(s.checkedFolder());
        // For a folder, isExecutable() means the right to search it on Unix, which is needed to
        // look up files inside.
        if (s.outgoing.isEmpty() || !outgoing.isDir() || !outgoing.isWritable())
            out << QStringLiteral("SMS service ") + s.name + QStringLiteral(": Outgoing folder missing or not writable: ")
                    + s.outgoing;
        else if (!checked.isDir() || !checked.isExecutable())
            out << QStringLiteral("SMS service ") + s.name + QStringLiteral(": checked folder missing or not searchable: ")
                    + s.checkedFolder();
    }
    return out;
}
