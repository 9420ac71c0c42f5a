// Times one trigger-check tick over many file triggers, beside a bare stat() loop over the same
// paths. The files stay unchanged, so the tick measures and stores only: the common case.
#include "ProgramFolder.h"
#include "Procedure.h"
#include "TestDatabase.h"
#include "TriggerCheck.h"
#include "modSVFunctionsa.h"
#include "modSVGlobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 7;

// Runs `work` Rounds times and keeps the shortest time, since a slow round mostly shows cold
// caches or other load on the machine rather than the work itself.
template <typename Work>
double bestMs(Work work)
{
    double best = 1e300;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is no number makes atoi return 0, which is lifted to 1, so the loops and the `%`
    // pattern below have at least one trigger.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    ProgramFolder::overrideForTesting(folder.path());
    QDir().mkpath(folder.path() + QStringLiteral("/database"));
    QDir().mkpath(folder.path() + QStringLiteral("/watched"));
    gConnectionString = TestDatabase::make(folder.path() + QStringLiteral("/database/alarm.db"));
    gcnWatcher().open(gConnectionString);

    QStringList paths;
    std::vector<QByteArray> encoded;
    gcnWatcher().beginTrans();
    for (int i = 0; i < count; ++i) {
        const QString path = folder.path() + QStringLiteral("/watched/file%1.log").arg(i);
        // File i is i bytes long, so file0.log exists but is empty and file2.log holds 2 bytes,
        // while odd paths stay missing.
        if (i % 2 == 0) { // half of them exist
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || !f.resize(i)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        paths << path;
        // Encoded ahead of time, so that the stat() loop pays for the system call and not for
        // converting the path.
        encoded.push_back(QFile::encodeName(path));
        // The action cycles 1, 2, 5 while existence alternates, so six triggers in a row pair each
        // action with one existing and one missing file: i = 0 and 3 both get action 1, but only
        // file0.log exists.
        gcnWatcher().execute(QStringLiteral("INSERT INTO Meldung (MeldungsKennzeichen, Meldung, QuelleID, Ausloeser, "
                                            "AktionID, SMS) VALUES (?, ?, 1, ?, ?, 1)"),
                             {i + 1, QStringLiteral("file %1").arg(i), path, i % 3 == 0 ? 1 : (i % 3 == 1 ? 2 : 5)});
    }
    gcnWatcher().commitTrans();

    // The messages are loaded and their events set up before the clock starts, so this cost stays
    // out of the tick's time.
    ReadMessages();
    MakeMessageRecordset();
    InitializeMessageEvents();

    const double tickMs = bestMs([] { CheckEvents(); });
    // Adds up over all seven rounds and is used in the exit code, which keeps the loop's result
    // needed; sizes are not negative, so the program ends with 0.
    long long sum = 0;
    const double statMs = bestMs([&] {
        struct stat info;
        for (const QByteArray &path : encoded)
            if (::stat(path.constData(), &info) == 0)
                sum += info.st_size;
    });

    // What the tick spends on the two entry records of every trigger alone (GetFileSize, CheckDateiEvent).
    const double entriesMs = bestMs([&] {
        for (int i = 0; i < count; ++i) {
            // Named locals live to the end of the iteration, so the destructors of both records
            // are timed along with their construction.
            const Procedure a("[bench] Public Function A(p_strAusloeser As String) As Long", {{"p_strAusloeser", paths.at(i)}});
            const Procedure b("[bench] Public Function B(c As Integer, b As Long, a As Long) As Boolean",
                              {{"a", qint64(i)}, {"b", qint64(i)}, {"c", 5}});
        }
    });

    std::printf("file triggers:        %d (half of the files exist)\n", count);
    std::printf("one tick:             %.2f ms (best of %d)\n", tickMs, Rounds);
    std::printf("bare stat() loop:     %.2f ms (best of %d)\n", statMs, Rounds);
    std::printf("entry records alone:  %.2f ms (two per trigger)\n", entriesMs);
    // The goal is only printed: a ratio above 3 does not change the exit code.
    std::printf("ratio:                %.2fx (goal <= 3x)\n", tickMs / statMs);
    // Closed before `folder` goes out of scope, because its destructor deletes the directory that
    // holds the database.
    gcnWatcher().close();
    return sum < 0 ? 1 : 0;
}
