#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The watcher's icon in the notification area. show() puts the icon there, remove() takes it
// away, doubleClicked() reports a double-click on it. Where the desktop has no notification
// area, available() is false and show() does nothing: callers must keep their window reachable.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;

    void setToolTip(const QString &text);
    void setIcon(const QIcon &icon);

    bool available() const;
    void show();
    void remove();
    bool isShown() const;

    // Lets tests decide whether a notification area exists; reset with -1.
    static void overrideAvailabilityForTesting(int available);

signals:
    void doubleClicked();

private:
    QSystemTrayIcon *m_icon;
};
