#pragma once

#include <QString>

// Every program finds its files below the folder of its executable.
namespace ProgramFolder {
// The folder of the running executable, with "/" separators and no trailing slash.
QString path();
// <program folder>/database/alarm.db
QString databasePath();
// Lets a test point a program at a folder of its own; an empty text restores the real one.
void overrideForTesting(const QString &folder);
}
