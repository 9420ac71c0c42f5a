/*
 * Turns database values into what boxes and check boxes show, with Null giving empty text or a
 * cleared box.
 */
#include "SettingsText.h"

#include <cmath>

QString SettingsText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // 25.0 becomes "25", while 2.5 falls through to toString. The bound keeps the cast within
        // qint64.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
    }
    return value.toString();
}

int SettingsCheckState(const QVariant &value)
{
    if (value.isNull())
        return 0;
    const QString text = value.toString().trimmed();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0
        || text.compare(QStringLiteral("Wahr"), Qt::CaseInsensitive) == 0)
        return 1;
    // "-1" parses to a non-zero number and gives 1; "0" and unparsable text give 0.
    bool numeric = false;
    const double number = text.toDouble(&numeric);
    return numeric && number != 0.0 ? 1 : 0;
}
