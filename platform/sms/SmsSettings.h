#pragma once

#include "IniFile.h"

#include <QList>
#include <QString>

// One way out for SMS: a named service and the spool folders of its daemon.
struct SmsService
{
    QString name;
    QString type;          // "smstools"
    QString outgoing;      // where new messages are put
    QString checked;       // the daemon's queue it copies Outgoing files into; empty: checkedFolder()'s default
    QString sent;          // where the daemon moves what it sent
    QString failed;        // where the daemon moves what it gave up on
    QString reports;       // where status reports arrive (the daemon's report or incoming folder)
    bool report = true;    // ask the network for status reports
    QString countryCode;   // digits put in place of the leading 0 of a national number, e.g. "49"

    bool operator==(const SmsService &o) const;
    // The daemon's checked folder: `checked` as set, else "checked" beside Outgoing (smsd's
    // default layout).
    QString checkedFolder() const;
    static QString defaultChecked(const QString &outgoing);
};

// The SMS component's settings file SMS.ini in the folder it is given:
//
//   [Services]
//   1=D1
//   2=Vodafone
//
//   [D1]
//   Type=smstools
//   Outgoing=/var/spool/sms/outgoing
//   Checked=/var/spool/sms/checked
//   Sent=/var/spool/sms/sent
//   Failed=/var/spool/sms/failed
//   Reports=/var/spool/sms/report
//   Report=yes
//   CountryCode=49
//
// Anything else in the file is kept when it is written back.
class SmsSettings
{
public:
    static QString fileName() { return QStringLiteral("SMS.ini"); }
    static QString pathIn(const QString &folder);
    static QString serviceTypeSmstools() { return QStringLiteral("smstools"); }
    // A name fit for the list and for a section header of its own.
    static bool isValidServiceName(const QString &name);

    bool load(const QString &folder);
    // What makes the loaded settings unfit for sending, one line per cause: a file that is no
    // settings file, no service listed, a service of an unknown type, without a writable
    // Outgoing folder or with a checked folder that cannot be looked into. A missing file (no SMS at this site) is none.
    QStringList problems() const;
    bool save(const QString &folder);

    // Services in list order; index 0 is the entry "1=" of [Services].
    int serviceCount() const { return int(m_services.size()); }
    QString serviceName(int index) const;
    QStringList serviceNames() const;
    const QList<SmsService> &services() const { return m_services; }
    void setServices(const QList<SmsService> &services) { m_services = services; }
    // By name, without regard to case; nullptr when not listed.
    const SmsService *service(const QString &name) const;

private:
    IniFile m_ini;
    QList<SmsService> m_services;
    QStringList m_loadedNames;
    bool m_fileFound = false;
};
