#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// How every settings file of the system is written: whole, through a temporary file renamed
// over the old one (a crash leaves the old or the new file, never a mix), and by one writer at
// a time (a lock file beside it).
namespace AtomicFile {

// Replaces `path` with `bytes`. False when the folder or file cannot be written.
bool replace(const QString &path, const QByteArray &bytes);

// Runs `update` (read, change, replace) while holding the lock file of `path`; false when the
// lock is not had within `waitMs`, else what `update` returns.
bool underLock(const QString &path, const std::function<bool()> &update, int waitMs = 10000);

}
