#pragma once

#include <QString>
#include <QVariant>

// A stored value as a settings box shows it: Null as the empty text, numbers without a
// fraction as plain digits.
QString SettingsText(const QVariant &value);

// A stored flag as a check box shows it: any non-zero number, and the texts "True", "Wahr"
// and "-1" of older rows, tick the box (1); everything else clears it (0).
int SettingsCheckState(const QVariant &value);
