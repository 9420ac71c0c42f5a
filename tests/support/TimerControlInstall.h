#pragma once

#include <QString>

// A program folder of a test's own gets the build's timer control: the library and the class
// registry that names it (by its bare name, relative to the registry). False when a copy fails.
bool installTimerControl(const QString &programFolder);
