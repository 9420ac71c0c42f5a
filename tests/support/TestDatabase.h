#pragma once

#include <QString>
#include <QStringList>

// Makes the delivered database the way the build does (schema + seed through the build's own
// script) at a path of the test's choosing.
namespace TestDatabase {
// Runs the build's database step for `path`; returns the script's exit code.
int runMakeDatabase(const QString &path, QString *output = nullptr);
// Makes a delivered database at `path` and fails the test (QFAIL-style, via qFatal) when it cannot.
QString make(const QString &path);
// Runs one statement with the sqlite3 shell, outside the data layer, and returns its output.
QString sqlite3(const QString &path, const QString &sql);
}
