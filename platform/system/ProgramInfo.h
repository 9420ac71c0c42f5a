#pragma once

#include <QString>

// Name, title and version of the running program.
namespace ProgramInfo {
// The program file's name without extension ("Alarm", "Sentivo").
QString fileBaseName();
// The title message boxes show when they have none of their own: the application name,
// which defaults to the program file's name.
QString title();
// Major, minor and revision joined by "." without leading zeros ("1.0.0").
QString versionText();
}
