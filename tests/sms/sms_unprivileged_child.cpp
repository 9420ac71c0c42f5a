// Looks at one spool file as a user without root rights would: root passes every permission
// check, so a folder that grants the watcher's user less than it needs shows only here. Run as
// root, it becomes the user "nobody" first. Prints the settings' problems, whether the file lies
// untaken and how its withdrawal ended.
#include "OutgoingClaim.h"
#include "SmsSettings.h"

#include <QCoreApplication>

#include <cstdio>

#include <grp.h>
#include <unistd.h>

namespace {

constexpr int skipped = 77;
constexpr uid_t nobody = 65534;

const char *withdrawalText(OutgoingClaim::Withdrawal w)
{
    switch (w) {
    case OutgoingClaim::Withdrawal::Withdrawn:
        return "withdrawn";
    case OutgoingClaim::Withdrawal::Taken:
        return "taken";
    case OutgoingClaim::Withdrawal::Failed:
        break;
    }
    return "failed";
}

}

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: sms_unprivileged_child <settings folder> <service> <spool file name>\n");
        return 2;
    }
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
        std::perror("cannot become nobody");
        return 3;
    }
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (::access(argv[1], R_OK | X_OK) != 0) {
        std::fprintf(stderr, "the settings folder cannot be reached without root rights\n");
        return skipped;
    }
    SmsSettings settings;
    if (!settings.load(folder)) {
        std::fprintf(stderr, "cannot read the settings\n");
        return 4;
    }
    const SmsService *service = settings.service(QString::fromLocal8Bit(argv[2]));
    if (!service) {
        std::fprintf(stderr, "no such service\n");
        return 4;
    }
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (const QString &problem : settings.problems())
        std::printf("problem %s\n", qPrintable(problem));
    std::printf("untaken %d\n", OutgoingClaim::isUntaken(*service, name) ? 1 : 0);
    QString error;
    std::printf("%s\n", withdrawalText(OutgoingClaim::withdraw(*service, name, &error)));
    return 0;
}
