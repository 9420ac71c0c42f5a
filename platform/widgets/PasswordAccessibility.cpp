#include "PasswordAccessibility.h"

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace {

QAccessible::UpdateHandler s_previous = nullptr;
bool s_installed = false;

void forward(QAccessibleEvent *event)
{
    if (s_previous) {
        s_previous(event);
        return;
    }
    // No handler before this one: Qt calls a handler in place of the platform, after it has
    // applied the event itself (a table's model change moves its cached row headers). Handing
    // the event to updateAccessibility again would apply that a second time, so it goes to the
    // platform directly, as Qt would have sent it without a handler.
    if (QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration()) {
        if (QPlatformAccessibility *platform = integration->accessibility())
            platform->notifyAccessibilityUpdate(event);
    }
}

QString masked(const QString &text)
{
    // Never empty for a change: an empty text would not be announced at all.
    return QString(text.size(), QLatin1Char('*'));
}

void maskPasswordText(QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    if (type != QAccessible::TextInserted && type != QAccessible::TextRemoved && type != QAccessible::TextUpdated) {
        forward(event);
        return;
    }
    QAccessibleInterface *iface = event->accessibleInterface();
    if (!iface || !iface->state().passwordEdit) {
        forward(event);
        return;
    }
    const int cursor = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
    if (type == QAccessible::TextInserted) {
        const auto *original = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent safe(iface, original->changePosition(), masked(original->textInserted()));
        safe.setCursorPosition(cursor);
        forward(&safe);
    } else if (type == QAccessible::TextRemoved) {
        const auto *original = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent safe(iface, original->changePosition(), masked(original->textRemoved()));
        safe.setCursorPosition(cursor);
        forward(&safe);
    } else {
        const auto *original = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent safe(iface, original->changePosition(), masked(original->textRemoved()),
                                        masked(original->textInserted()));
        safe.setCursorPosition(cursor);
        forward(&safe);
    }
}

}

namespace PasswordAccessibility {

void install()
{
    if (s_installed)
        return;
    s_installed = true;
    s_previous = QAccessible::installUpdateHandler(&maskPasswordText);
}

}
