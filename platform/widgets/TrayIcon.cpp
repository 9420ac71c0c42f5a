/*
 * Wraps Qt's tray icon, passes on its double-click and shows it only where available() finds a
 * notification area.
 */
#include "TrayIcon.h"

#include <QSystemTrayIcon>

namespace {
// Shared by all instances: a negative value asks the system, 0 forces "no area" and a positive
// value forces "area present".
int g_availableOverride = -1;
}

TrayIcon::TrayIcon(QObject *parent) : QObject(parent), m_icon(new QSystemTrayIcon(this))
{
    // Other activation reasons, such as a single click, are dropped here.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit doubleClicked();
    });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::setToolTip(const QString &text) { m_icon->setToolTip(text); }
void TrayIcon::setIcon(const QIcon &icon) { m_icon->setIcon(icon); }

bool TrayIcon::available() const
{
    if (g_availableOverride >= 0)
        return g_availableOverride != 0;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show()
{
    if (available())
        m_icon->show();
}

void TrayIcon::remove() { m_icon->hide(); }

bool TrayIcon::isShown() const { return m_icon->isVisible(); }

void TrayIcon::overrideAvailabilityForTesting(int available) { g_availableOverride = available; }
