#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include "StopOnFailure.h"

// Whole-file helpers for tests that play an outside program (a daemon, an editor of a file).
// Call writeFile through STOP_ON_FAILURE.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
