#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Files at the database's place that a program must refuse as it refuses a missing database:
// what SQLite would turn into a database, switch to WAL or open read-only without a word.
namespace UnusableDatabase {

// The cases every program is tried with; `extra` adds a foreign database in WAL mode, a folder
// the program may not write in, and files left by killed writers: foreign databases whose writer
// died mid-transaction in rollback mode (a hot -journal beside it) and in WAL mode with the -shm
// gone (a -wal alone), and an alarm database whose committed transaction over two databases
// dropped a system table, its writer killed before it deleted the journals.
enum Extra { None = 0, ForeignInWalMode = 1, ReadOnlyFolder = 2, KilledWriters = 4 };

struct Case
{
    QByteArray row;    // the data tag
    QString file;      // what `make` makes
    bool lacksTables;  // a database, only not the system's
    bool notWritable;  // a good database the program may only read
};

QList<Case> cases(int extra = None);

// Adds the column "file" and one row per case.
void addRows(int extra = None);

// The unusable file at `path`, in a folder that holds it alone; the folder gets its modes back
// when this goes, so keep it to the end of the test function.
class File
{
public:
    explicit File(const QString &path) : m_path(path) {}
    ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // Puts the file of case `file` at the path, replacing what is there; the killed writers' cases
    // leave their journals (and the second database) beside it. The good database some
    // cases start from is as a program leaves it: in WAL mode. False when the test function ends
    // here: it failed, or the modes do not bind this process and the case ran in a child where
    // they do (ModesBound). Use as `if (!unusable.make(file)) return;`.
    [[nodiscard]] bool make(const QString &file);

private:
    void makeFile(const QString &file);

    QString m_path;
};

}
