/*
 * Decides from the text alone whether a document is a web address and starts the opener program
 * with it. openWebAddress relies on webAddress returning an empty string for everything else.
 */
#include "DesktopShell.h"

#include "FileModes.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString &openerOverride()
{
    static QString program;
    return program;
}

}

namespace DesktopShell {

QString webAddress(const QString &document)
{
    const QString text = document.trimmed();
    if (text.isEmpty() || text.startsWith(u'/') || text.startsWith(u'.') || text.startsWith(u'~'))
        return QString();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(text);
    // Text without a scheme, such as "example.org/a", is taken for a host name.
    if (!m.hasMatch())
        return QStringLiteral("http://") + text;
    const QString name = m.captured(1).toLower();
    if (name == QLatin1String("http") || name == QLatin1String("https"))
        return text;
    // "host:port/..." has a digit after the colon where a scheme would have its text.
    if (text.size() > m.capturedLength() && text.at(m.capturedLength()).isDigit())
        return QStringLiteral("http://") + text;
    return QString();
}

bool openWebAddress(const QString &document)
{
    const QString address = webAddress(document);
    if (address.isEmpty())
        return false;
    const QString opener = openerOverride().isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-open"))
                                                      : openerOverride();
    // True means that the opener was started, not that it has shown the page.
    return !opener.isEmpty()
        && FileModes::startWithUserMask([&] { return QProcess::startDetached(opener, {address}); });
}

void setOpenerForTesting(const QString &program)
{
    openerOverride() = program;
}

}
