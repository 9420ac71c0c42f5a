/*
 * Builds files that a program has to reject as its database, and offers their names as rows to
 * data-driven tests. A data slot calls addRows; the test function then passes the fetched name to
 * File::make, which lets makeFile build the file and afterwards finds out whether file modes bind
 * this process. makeFile ends by comparing the folder's content with what the case is meant to
 * leave. Its checks return from makeFile alone, so make looks at the test's state before going on.
 */
#include "UnusableDatabase.h"

#include "KilledWriter.h"
#include "ModesBound.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

namespace {
// Each string is both the value in the "file" column and the key makeFile branches on; a new case
// needs a constant, an entry in cases() and a branch.
const QString empty = QStringLiteral("empty");
const QString text = QStringLiteral("text");
const QString foreign = QStringLiteral("foreign");
const QString foreignWal = QStringLiteral("foreign wal");
const QString tableMissing = QStringLiteral("table missing");
const QString readOnlyFile = QStringLiteral("read-only file");
const QString readOnlyFolder = QStringLiteral("read-only folder");
const QString foreignHotJournal = QStringLiteral("foreign hot journal");
const QString foreignStaleWal = QStringLiteral("foreign stale wal");
const QString foreignAddingTables = QStringLiteral("foreign adding tables");
const QString committedDrop = QStringLiteral("committed drop");
}

QList<UnusableDatabase::Case> UnusableDatabase::cases(int extra)
{
    QList<Case> all{{"empty file", empty, false, false},
                    {"text file", text, false, false},
                    {"foreign database", foreign, true, false}};
    // `extra` is a set of bits: ForeignInWalMode | KilledWriters is 5, which passes this test and
    // the next but not the one for ReadOnlyFolder (2).
    if (extra & ForeignInWalMode)
        all.append({"foreign database in WAL mode", foreignWal, true, false});
    if (extra & KilledWriters) {
        all.append({"foreign database, writer killed in rollback mode", foreignHotJournal, true, false});
        all.append({"foreign database, writer killed adding the system's tables", foreignAddingTables, true, false});
        all.append({"foreign database, -wal without -shm", foreignStaleWal, true, false});
        all.append({"system table dropped over two databases, writer killed after deleting the super-journal",
                    committedDrop, true, false});
    }
    all.append({"system table missing", tableMissing, true, false});
    all.append({"read-only database", readOnlyFile, false, true});
    if (extra & ReadOnlyFolder)
        all.append({"read-only database folder", readOnlyFolder, false, true});
    return all;
}

void UnusableDatabase::addRows(int extra)
{
    QTest::addColumn<QString>("file");
    for (const Case &c : cases(extra))
        QTest::newRow(c.row.constData()) << c.file;
}

UnusableDatabase::File::~File()
{
    // Without write permission on the folder its entries could not be deleted afterwards. The
    // read-only file needs no such step, since deleting depends on the folder's mode.
    QFile::setPermissions(QFileInfo(m_path).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool UnusableDatabase::File::make(const QString &file)
{
    makeFile(file);
    if (QTest::currentTestFailed())
        return false;
    if (file == readOnlyFile || file == readOnlyFolder) {
        // The probe goes to whatever had its mode cut: the folder in the folder case, otherwise
        // the file.
        if (ModesBound::ignoredFor(file == readOnlyFolder ? QFileInfo(m_path).absolutePath() : m_path)) {
            ModesBound::rerunCurrentTest();
            // False without a failure: the case has already run in the child, so the caller must
            // not run it again here.
            return false;
        }
    }
    return true;
}

void UnusableDatabase::File::makeFile(const QString &file)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    // A -journal or -wal left by an earlier case would be taken by SQLite as belonging to the new
    // file.
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QVERIFY(!QFileInfo::exists(m_path + suffix) || QFile::remove(m_path + suffix));
    // Collects the names the case should leave, for the comparison at the end.
    QStringList made{QFileInfo(m_path).fileName()};
    if (file == empty) {
        STOP_ON_FAILURE(writeFile(m_path, QByteArray()));
    } else if (file == text) {
        // 200 times 49 bytes gives 9800 bytes, so the file is refused for its content and not for
        // being too short.
        STOP_ON_FAILURE(writeFile(m_path, QByteArray("Meldungsevent;Einsatz;Telefon\nno database at all\n").repeated(200)));
    } else if (file == foreign || file == foreignWal) {
        const QString mode = file == foreignWal ? QStringLiteral("WAL") : QStringLiteral("DELETE");
        TestDatabase::sqlite3(m_path, QStringLiteral("PRAGMA journal_mode=%1; CREATE TABLE Kunden (Nr INTEGER, Name TEXT); "
                                                     "INSERT INTO Kunden VALUES (1, 'Meier');").arg(mode));
        // A second connection asks, so this proves that the mode was kept in the file. The clean
        // close before it also removed -wal and -shm.
        QCOMPARE(TestDatabase::sqlite3(m_path, QStringLiteral("PRAGMA journal_mode")), mode.toLower());
    } else if (file == foreignHotJournal || file == foreignStaleWal || file == foreignAddingTables) {
        const bool wal = file == foreignStaleWal;
        QString setup = QStringLiteral("PRAGMA journal_mode=%1; CREATE TABLE Kunden (Nr INTEGER, Name TEXT); "
                                       "INSERT INTO Kunden VALUES (1, 'Meier');")
                            .arg(wal ? QStringLiteral("WAL") : QStringLiteral("DELETE"));
        QString first;
        if (file == foreignAddingTables) {
            // The system's tables go into the table list's pages beyond the first, which reach the
            // file before the commit; their first pages come from the free list, so the file
            // alone would show them as sound tables.
            for (int i = 0; i < 60; ++i)
                setup += QStringLiteral("CREATE TABLE Kunden%1 (Nr INTEGER, Name TEXT, Strasse TEXT, Ort TEXT);").arg(i);
            // Dropping Alt puts the pages of about 120 kB of text on the free list, ready for
            // reuse by the tables in `first`.
            setup += QStringLiteral("CREATE TABLE Alt (x); INSERT INTO Alt SELECT hex(randomblob(300)) FROM "
                                    "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                    "SELECT i FROM n); DROP TABLE Alt;");
            for (const QString &table : {QStringLiteral("Meldungsevent"), QStringLiteral("Telefon")})
                first += QStringLiteral("CREATE TABLE %1 (x);").arg(table);
        }
        // Every inserted row carries 400 characters, so repeating it overflows the writer's small
        // page cache before any commit.
        STOP_ON_FAILURE(KilledWriter::run(m_path, setup, QStringLiteral("INSERT INTO Kunden VALUES (2, hex(randomblob(200)))"),
                                          first));
        if (wal)
            QVERIFY(QFile::remove(m_path + QStringLiteral("-shm")));
        made << QFileInfo(m_path).fileName() + (wal ? QStringLiteral("-wal") : QStringLiteral("-journal"));
    } else if (file == committedDrop) {
        // The journal is left, but it names a super-journal that is gone: SQLite no longer takes it
        // for hot, and the file is what the transaction committed.
        TestDatabase::make(m_path);
        // Doubling the quote keeps a folder such as it's from ending the SQL literal early.
        const QString other = folder + QStringLiteral("/other.db");
        // Writing to both databases is what makes SQLite use a super-journal; the DROP alone would
        // commit without one.
        STOP_ON_FAILURE(KilledWriter::commitKilled(
            m_path,
            QStringLiteral("PRAGMA journal_mode=DELETE; ATTACH '%1' AS other; CREATE TABLE other.Notiz (x);")
                .arg(QString(other).replace(u'\'', QStringLiteral("''"))),
            QStringLiteral("DROP TABLE Telefon; INSERT INTO other.Notiz VALUES (1);"),
            KilledWriter::CommitDies::AfterSuperJournalDeleted));
        made << QFileInfo(m_path).fileName() + QStringLiteral("-journal") << QStringLiteral("other.db")
             << QStringLiteral("other.db-journal");
    } else {
        // An unknown name fails here instead of passing as a good database.
        QVERIFY2(file == tableMissing || file == readOnlyFile || file == readOnlyFolder, qPrintable(file));
        TestDatabase::make(m_path);
        if (file == tableMissing)
            TestDatabase::sqlite3(m_path, QStringLiteral("DROP TABLE Telefon"));
        // The programs' connection switches to WAL at its first write, and the file keeps it.
        QCOMPARE(TestDatabase::sqlite3(m_path, QStringLiteral("PRAGMA journal_mode=WAL")), QStringLiteral("wal"));
        if (file == readOnlyFile) {
            QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup));
            if (::geteuid() == 0) // another owner
                QCOMPARE(::chown(QFile::encodeName(m_path).constData(), 65534, 65534), 0);
        } else if (file == readOnlyFolder) {
            // Reading stays allowed for the listing below and entering for reaching the file;
            // SQLite just cannot create its side files.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
    }
    // QDir sorts by name, ignoring case, so `made` must be in that order too: the database's name
    // has to sort before "other.db".
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QCOMPARE(entries, made);
}
