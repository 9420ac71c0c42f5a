#include "OutgoingClaim.h"

#include "FolderFd.h"
#include "SmstoolsFormat.h"

#include <QFile>

#include <cerrno>
#include <initializer_list>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Seen { Absent, Present, Unknown };

// Whether any of `names` lies in `folder` (in any form, a link included); Unknown when that
// cannot be told (the folder or a name not to be looked up).
Seen look(const QString &folder, std::initializer_list<QByteArray> names)
{
    const FolderFd dir(folder);
    if (dir.fd() < 0)
        return Seen::Unknown;
    Seen seen = Seen::Absent;
    for (const QByteArray &name : names) {
        struct stat st;
        if (::fstatat(dir.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return Seen::Present;
        if (errno != ENOENT)
            seen = Seen::Unknown;
    }
    return seen;
}

// What the daemon shows of having begun to take `name`: its lock or its copy in checked, or the
// message already moved on to Sent or Failed. Unknown when checked cannot be looked into.
Seen daemonTraces(const SmsService &service, const QString &name)
{
    const QByteArray file = QFile::encodeName(name);
    const Seen checked = look(service.checkedFolder(), {QFile::encodeName(SmstoolsFormat::lockName(name)), file});
    if (checked == Seen::Present)
        return checked;
    for (const QString &folder : {service.sent, service.failed}) {
        if (!folder.isEmpty() && look(folder, {file}) == Seen::Present)
            return Seen::Present;
    }
    return checked;
}

enum class FileGone { Taken, JudgeTraces };

// The end of a withdrawal, with our lock standing in Outgoing (open as `dirFd`): the file is
// unlinked, smsd's traces are judged, and the lock goes. A file found gone counts as `gone` says.
OutgoingClaim::Withdrawal unlinkUnderLock(const SmsService &service, int dirFd, const QString &name, FileGone gone,
                                          QString *error)
{
    using OutgoingClaim::Withdrawal;
    const QByteArray file = QFile::encodeName(name);
    Withdrawal result = Withdrawal::Taken;
    const bool unlinked = ::unlinkat(dirFd, file.constData(), 0) == 0;
    if (unlinked || (errno == ENOENT && gone == FileGone::JudgeTraces)) {
        if (daemonTraces(service, name) == Seen::Absent)
            result = Withdrawal::Withdrawn;
    } else if (errno != ENOENT) { // ENOENT while withdrawing: smsd's step 5 came first
        result = Withdrawal::Failed;
        *error = QStringLiteral("Cannot remove ") + service.outgoing + u'/' + name;
    }
    ::unlinkat(dirFd, QFile::encodeName(SmstoolsFormat::lockName(name)).constData(), 0);
    return result;
}

}

namespace OutgoingClaim {

bool isUntaken(const SmsService &service, const QString &name)
{
    const FolderFd dir(service.outgoing);
    if (dir.fd() < 0)
        return false;
    struct stat st;
    if (::fstatat(dir.fd(), QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (::fstatat(dir.fd(), QFile::encodeName(SmstoolsFormat::lockName(name)).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return false;
    // A checked folder that cannot be looked into shows nothing here: the file is kept rather than
    // a new one written at every dispatch (the settings' problems name the folder).
    return daemonTraces(service, name) != Seen::Present;
}

// smsd may be anywhere in its five steps (see the header) when we begin, and nothing we do stops
// a step it has begun; so the file leaves Outgoing first, and only then do we ask what smsd did:
//  - Our lock in Outgoing keeps smsd's step 1 away from the file from now on. An existing one is
//    another program's (smsd makes none there): the file is left to it.
//  - unlink() takes the file out at one moment. smsd's step 4 opens it by name, so either that open
//    came before our unlink, or it finds nothing and smsd sends nothing.
//  - Open before our unlink: its lock in checked (step 3, made before the open) was there at our
//    unlink and stays until step 5 is done; from step 4 on checked/<name> holds the whole message
//    (copied through the descriptor, which our unlink does not touch) until the modem process has
//    moved it on to Sent or Failed. So looked at after our unlink, at least one trace is there:
//    Taken, the message keeps waiting and its outcome counts.
//  - Open after our unlink: a trace seen meanwhile (its lock between step 3 and the failed open)
//    makes it Taken although nothing goes out; on the safe side, and a message we withdraw is not
//    wanted any more (its event is over, or another replaced it).
// So Withdrawn is said only where smsd's open cannot succeed. The file is unlinked, not renamed
// aside to be put back: put back after smsd's step 5 missed it, it would be taken a second time.
Withdrawal withdraw(const SmsService &service, const QString &name, QString *error)
{
    const FolderFd dir(service.outgoing);
    if (dir.fd() < 0) {
        *error = QStringLiteral("Cannot open ") + service.outgoing;
        return Withdrawal::Failed;
    }
    const QByteArray file = QFile::encodeName(name);
    const QByteArray lock = QFile::encodeName(SmstoolsFormat::lockName(name));
    struct stat st;
    if (::fstatat(dir.fd(), file.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Withdrawal::Taken;
    // The lock is ours only when we made it: an existing one (a link included) is someone else's.
    const int fd = ::openat(dir.fd(), lock.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
    if (fd < 0) {
        if (errno == EEXIST)
            return Withdrawal::Taken;
        *error = QStringLiteral("Cannot lock ") + service.outgoing + u'/' + name;
        return Withdrawal::Failed;
    }
    ::close(fd);
    return unlinkUnderLock(service, dir.fd(), name, FileGone::Taken, error);
}

// A lock left in Outgoing is ours from before the kill: so the file was to go, and no daemon has
// begun to take it since the lock stood. Gone already: our unlink came before the kill, or smsd
// took it just before our lock (then its traces tell).
Withdrawal finishWithdrawal(const SmsService &service, const QString &name, QString *error)
{
    const FolderFd dir(service.outgoing);
    if (dir.fd() < 0) {
        *error = QStringLiteral("Cannot open ") + service.outgoing;
        return Withdrawal::Failed;
    }
    return unlinkUnderLock(service, dir.fd(), name, FileGone::JudgeTraces, error);
}

}
