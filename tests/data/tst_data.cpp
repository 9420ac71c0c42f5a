/*
 * Tests the database layer: opening files, executing statements, transactions, and record sets
 * both from queries and in memory. Many slots share the alarm database made in initTestCase, so
 * they undo their writes or write what no other slot looks at; slots about unusable files and
 * killed writers build a folder of their own. The latter follow one pattern: hash the folder, try
 * to open, then compare the error and the folder's content with what was there before. TMPDIR is
 * redirected for them, so that leftover copies show up. Expected errors are compared by number,
 * with 0 for none.
 */
#include "ErrorNumberOf.h"
#include "DatabaseFileCheck.h"
#include "DbConnection.h"
#include "KilledWriter.h"
#include "Recordset.h"
#include "RuntimeError.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "UnusableDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/resource.h>

class TestData : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The database shared by the slots, set in initTestCase.
    QString m_db;

    // Builds an open in-memory set whose four records carry the cases the filter tests need: the
    // name Meier twice (1 and 3), a quote inside a name (2), a null Ort (3) and an empty name (4).
    Recordset people()
    {
        Recordset rs;
        // Numeric on purpose, so that the filter tests can compare a number field with quoted
        // text.
        rs.appendField(QStringLiteral("Nr"), QMetaType::Double);
        rs.appendField(QStringLiteral("Name"));
        rs.appendField(QStringLiteral("Ort"));
        rs.open();
        const QList<QVariantList> rows = {
            {1, QStringLiteral("Meier"), QStringLiteral("Köln")},
            {2, QStringLiteral("O'Neill"), QStringLiteral("Bonn")},
            {3, QStringLiteral("Meier"), QVariant()},
            {4, QStringLiteral(""), QStringLiteral("Bonn")},
        };
        for (const QVariantList &r : rows) {
            // A record is begun, filled by column index and then saved. The column order has to
            // match the order of the fields appended above.
            rs.addNew();
            for (int i = 0; i < r.size(); ++i)
                rs.setValue(i, r.at(i));
            rs.update();
        }
        return rs;
    }

    // Lists the Nr of the records visible under the current filter. It moves the shared position
    // and leaves it behind the last record.
    static QList<int> numbers(Recordset &rs)
    {
        QList<int> out;
        // An empty set is answered before moveFirst, as it has no record to move to.
        if (rs.recordCount() == 0)
            return out;
        for (rs.moveFirst(); !rs.isEOF(); rs.moveNext())
            out.append(rs.value(QStringLiteral("Nr")).toInt());
        return out;
    }

    // Hidden and system entries are included, so a leftover file is seen whatever its name. The
    // order by name makes two listings comparable.
    static QStringList folderEntries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    // Hashing the content also reveals a rewrite that keeps the file's size.
    static QByteArray hashOf(const QString &path)
    {
        return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
    }

    // Every file of the folder with the hash of its bytes.
    static QMap<QString, QByteArray> folderHashes(const QString &folder)
    {
        // Comparing two of these maps reveals an added, a removed and a changed file alike.
        QMap<QString, QByteArray> hashes;
        for (const QString &entry : folderEntries(folder))
            hashes.insert(entry, hashOf(folder + u'/' + entry));
        return hashes;
    }

    // The temporary folder of this process, empty, for as long as it lives.
    class PrivateTemp
    {
    public:
        // The folder m_dir is declared first, so it is created while TMPDIR still has its old
        // value. qgetenv gives an empty array both for an unset and for an empty variable, hence
        // the separate flag.
        PrivateTemp() : m_before(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR"))
        {
            qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
        }
        // Puts the variable back before m_dir is destroyed, so TMPDIR never names the deleted
        // folder. A variable that was unset is unset again instead of being left empty.
        ~PrivateTemp()
        {
            if (m_had)
                qputenv("TMPDIR", m_before);
            else
                qunsetenv("TMPDIR");
        }
        // TMPDIR belongs to the whole process. A copy would restore it a second time, at a moment
        // of its own.
        PrivateTemp(const PrivateTemp &) = delete;
        PrivateTemp &operator=(const PrivateTemp &) = delete;

        // Also confirms that Qt takes its temporary path from the variable just set; otherwise an
        // empty folder would prove nothing.
        bool isValid() const { return m_dir.isValid() && QDir::tempPath() == m_dir.path(); }
        QString path() const { return m_dir.path(); }
        QStringList entries() const { return folderEntries(m_dir.path()); }

    private:
        QTemporaryDir m_dir;
        QByteArray m_before;
        bool m_had;
    };

    // The alarm database at `path`, its writer killed inserting events in rollback mode. Call
    // through STOP_ON_FAILURE.
    static void makeWithHotJournal(const QString &path)
    {
        TestDatabase::make(path);
        // The first SQL text prepares the file and the second is the insert the writer is killed
        // at. Each inserted text is 400 characters long, 200 random bytes in hex, so the
        // transaction soon covers many pages.
        KilledWriter::run(
            path, QStringLiteral("PRAGMA journal_mode=DELETE"),
            QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Zeitstempel) VALUES (hex(randomblob(200)), '')"));
    }

    // Two tables and write access, the demands under which the killed-writer tests open their
    // files.
    static DbConnection::Requirements startRequirements()
    {
        DbConnection::Requirements requirements;
        requirements.tables = QStringList{QStringLiteral("Meldungsevent"), QStringLiteral("Telefon")};
        requirements.writable = true;
        return requirements;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = TestDatabase::make(m_dir.filePath(QStringLiteral("alarm.db")));
    }

    void openMissingFileIsAnErrorAndCreatesNothing()
    {
        // One path lies in a folder that does not exist, the other in one that does. SQLite would
        // create the second file if it were allowed to.
        const QString missing = m_dir.filePath(QStringLiteral("missing/none.db"));
        const QString missingHere = m_dir.filePath(QStringLiteral("none.db"));
        // An empty path names no file: the same error, and nothing appears in the working folder.
        QTemporaryDir working;
        QVERIFY(working.isValid());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        // Declared after the temporary folder, so the working folder is left again before that
        // folder is deleted, also when a check returns early.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        long missingNumber = 0;
        // The empty path comes last, because it is compared with the error number the named paths
        // have stored.
        for (const QString &path : {missing, missingHere, QString()}) {
            DbConnection cn;
            try {
                cn.open(path);
                QFAIL(qPrintable(QStringLiteral("opening a missing database succeeded: '%1'").arg(path)));
            } catch (const RuntimeError &e) {
                QVERIFY(e.number() != 0);
                if (path.isEmpty()) {
                    QCOMPARE(e.number(), missingNumber);
                    // With no name to report, the brackets in the message stay empty; the text is
                    // not filled with the working folder.
                    QCOMPARE(e.description(), QStringLiteral("unable to open database file () Error opening database"));
                } else {
                    missingNumber = e.number();
                    QVERIFY2(e.description().contains(QStringLiteral("none.db")), qPrintable(e.description()));
                    // The message names the absolute path.
                    QCOMPARE(e.description(), QStringLiteral("unable to open database file (%1) Error opening database")
                                                  .arg(QFileInfo(path).absoluteFilePath()));
                }
            }
            QVERIFY(!cn.isOpen());
            if (!path.isEmpty())
                QVERIFY(!QFile::exists(path));
        }
        // An empty path must not leave a file in the working folder under whatever name, so the
        // whole listing is checked.
        QCOMPARE(QDir(working.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // What SQLite would turn into a database, switch to WAL or open read-only without a word is
    // refused before anything is written, with the error of a missing file.
    void unusableFileIsRefusedAsAMissingOne_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("askTables");
        QTest::addColumn<bool>("askWriting");
        // A case's flags decide what the open asks for: the tables when the file lacks them,
        // writing when it cannot be written. A case without either flag has to be refused with no
        // requirement stated.
        for (const UnusableDatabase::Case &c :
             UnusableDatabase::cases(UnusableDatabase::ForeignInWalMode | UnusableDatabase::ReadOnlyFolder
                                     | UnusableDatabase::KilledWriters))
            QTest::newRow(c.row.constData()) << c.file << c.lacksTables << c.notWritable;
    }

    void unusableFileIsRefusedAsAMissingOne()
    {
        QFETCH(QString, file);
        QFETCH(bool, askTables);
        QFETCH(bool, askWriting);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("database"));
        const QString path = folder + QStringLiteral("/alarm.db");
        UnusableDatabase::File unusable(path);
        // When the file could not be made, the row ends here and nothing below is checked.
        if (!unusable.make(file))
            return;

        long missingNumber = 0;
        // The reference error comes from a file that really is missing in the same folder. Should
        // that open succeed, the number stays 0 and the check after it fails.
        try {
            DbConnection missing;
            missing.open(folder + QStringLiteral("/none.db"));
        } catch (const RuntimeError &e) {
            missingNumber = e.number();
        }
        QVERIFY(missingNumber != 0);

        // Taken after the file was made and before the open under test, so that a difference can
        // come from that open alone.
        const QMap<QString, QByteArray> files = folderHashes(folder);
        QVERIFY(files.contains(QStringLiteral("alarm.db")));
        const PrivateTemp temp;
        QVERIFY(temp.isValid());
        DbConnection::Requirements requirements;
        // Without the flag the list of tables stays empty.
        if (askTables)
            requirements.tables = QStringList{QStringLiteral("Meldungsevent"), QStringLiteral("Telefon")};
        requirements.writable = askWriting;
        DbConnection cn;
        try {
            cn.open(path, requirements);
            QFAIL("the file was opened");
        } catch (const RuntimeError &e) {
            QCOMPARE(e.number(), missingNumber);
            // The text is exactly that of a missing file, with no further reason attached.
            QCOMPARE(e.description(), QStringLiteral("unable to open database file (%1) Error opening database").arg(path));
        }
        QVERIFY(!cn.isOpen());
        // Nothing new beside it (no -wal, -shm or -journal), no journal applied or removed.
        QCOMPARE(folderHashes(folder), files);
        // Any copy made for judging the file must be gone again.
        QCOMPARE(temp.entries(), QStringList());
    }

    // A program killed in the middle of a write leaves the file with a hot journal beside it: the
    // open rolls the interrupted transaction back (rollback mode) or recovers the committed ones
    // from the -wal, and the file is used as it was last committed. A transaction over two
    // databases is committed once its super-journal is deleted, though the journals stay.
    void databaseOfAKilledWriterOpensAsCommitted_data()
    {
        QTest::addColumn<QString>("journalMode");
        QTest::addColumn<bool>("shmLost");
        QTest::addColumn<int>("dies"); // -1: mid-transaction, else a KilledWriter::CommitDies
        // Tells whether the interrupted transaction must be visible after the open: it is for the
        // one killed after its commit point.
        QTest::addColumn<bool>("kept");
        const int before = int(KilledWriter::CommitDies::BeforeSuperJournalDeleted);
        const int after = int(KilledWriter::CommitDies::AfterSuperJournalDeleted);
        // The rows differ in where the recovery comes from: a rollback journal, a write-ahead log
        // with or without its -shm, or the presence of a super-journal.
        QTest::newRow("hot journal in rollback mode") << QStringLiteral("DELETE") << false << -1 << false;
        QTest::newRow("hot WAL") << QStringLiteral("WAL") << false << -1 << false;
        QTest::newRow("hot WAL without -shm") << QStringLiteral("WAL") << true << -1 << false;
        QTest::newRow("two databases, killed before deleting the super-journal")
            << QStringLiteral("DELETE") << false << before << false;
        QTest::newRow("two databases, killed after deleting the super-journal")
            << QStringLiteral("DELETE") << false << after << true;
    }

    void databaseOfAKilledWriterOpensAsCommitted()
    {
        QFETCH(QString, journalMode);
        QFETCH(bool, shmLost);
        QFETCH(int, dies);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = TestDatabase::make(dir.filePath(QStringLiteral("alarm.db")));
        // The placeholder takes an SQL expression, not a plain value, so it can be filled with a
        // quoted text or with a call such as hex(randomblob(200)).
        const QString event = QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Zeitstempel) VALUES (%1, "
                                             "'17.12.2026 21:00:00 ')");
        // The committed event is written in the setup, outside the transaction that gets killed,
        // so it has to survive in each row.
        const QString setup = QStringLiteral("PRAGMA journal_mode=%1; ").arg(journalMode) + event.arg(QStringLiteral("'committed'"));
        if (dies < 0) {
            STOP_ON_FAILURE(KilledWriter::run(path, setup,
                                              event.arg(QStringLiteral("'interrupted ' || hex(randomblob(200))"))));
        } else {
            // Dropping a table rewrites the table list, so the file differs from its committed state
            // in what the check reads. Killed before its commit point, the transaction drops a
            // system table: only the rollback gives it back, so the check must judge the file as
            // rolled back. Killed after it, a table of no concern goes, as committed.
            const bool rolledBack = dies == int(KilledWriter::CommitDies::BeforeSuperJournalDeleted);
            STOP_ON_FAILURE(KilledWriter::commitKilled(
                path,
                setup + QStringLiteral("; ATTACH '%1' AS other; CREATE TABLE other.Notiz (x); CREATE TABLE Notiz (x);")
                            .arg(dir.filePath(QStringLiteral("other.db"))),
                event.arg(QStringLiteral("'interrupted'"))
                    + QStringLiteral("; DROP TABLE %1; INSERT INTO other.Notiz VALUES (1);")
                          .arg(rolledBack ? QStringLiteral("Telefon") : QStringLiteral("Notiz")),
                KilledWriter::CommitDies(dies)));
            // Proves that the writer died at the intended point. SQLite names a super-journal
            // after the database with "-mj" and some digits: one such file exists before the
            // deletion and none after it.
            QCOMPARE(QDir(dir.path()).entryList(QStringList{QStringLiteral("alarm.db-mj*")}, QDir::Files).size(),
                     dies == int(KilledWriter::CommitDies::BeforeSuperJournalDeleted) ? 1 : 0);
        }
        const QString journal = path + (journalMode == QStringLiteral("WAL") ? QStringLiteral("-wal") : QStringLiteral("-journal"));
        // An empty or missing journal would leave nothing to recover, and the test would pass
        // without testing anything.
        QVERIFY(QFileInfo(journal).size() > 0);
        // The -shm is an index that can be rebuilt from the -wal, so losing it must not lose
        // committed data.
        if (shmLost)
            QVERIFY(QFile::remove(path + QStringLiteral("-shm")));

        // The look alone writes nothing beside the file (a reader rebuilds a -shm), and leaves
        // nothing in the temporary folder.
        {
            // A reader may create or change the -shm, so it is left out of the comparison.
            const auto withoutShm = [&] {
                QMap<QString, QByteArray> files = folderHashes(dir.path());
                files.remove(QStringLiteral("alarm.db-shm"));
                return files;
            };
            const QMap<QString, QByteArray> files = withoutShm();
            const PrivateTemp temp;
            QVERIFY(temp.isValid());
            // Calls the check on its own, apart from DbConnection, since an open would go on to
            // alter the file.
            QVERIFY(DatabaseFileCheck::usable(path, startRequirements().tables, true, DbConnection::BusyTimeoutMs));
            QCOMPARE(withoutShm(), files);
            QCOMPARE(temp.entries(), QStringList());
        }

        DbConnection cn;
        // Caught here to report the description as the reason of the failure.
        try {
            cn.open(path, startRequirements());
        } catch (const RuntimeError &e) {
            QFAIL(qPrintable(e.description()));
        }
        // In rollback mode the open must have dealt with the journal. In WAL mode there was none
        // to begin with.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
        QCOMPARE(cn.openRecordset(QStringLiteral("PRAGMA integrity_check")).value(0).toString(), QStringLiteral("ok"));
        const QString count = QStringLiteral("SELECT count(*) FROM Meldungsevent WHERE Meldungstext LIKE ?");
        QCOMPARE(cn.openRecordset(count, {QStringLiteral("committed")}).value(0).toInt(), 1);
        // The pattern fits both forms of the interrupted text, with and without random digits
        // behind it.
        QCOMPARE(cn.openRecordset(count, {QStringLiteral("interrupted%")}).value(0).toInt(), kept ? 1 : 0);
        if (dies >= 0) {
            // Notiz was created in the setup. The transaction that counts as committed drops it,
            // giving 0. In the one rolled back Telefon was dropped instead, so Notiz is still
            // there and the count is 1.
            const QString notiz = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Notiz'");
            QCOMPARE(cn.openRecordset(notiz).value(0).toInt(), kept ? 0 : 1);
            // Telefon must be present with its row in both cases. In the one killed before its
            // commit point, this is what the rollback restored.
            QCOMPARE(cn.openRecordset(QStringLiteral("SELECT count(*) FROM Telefon")).value(0).toInt(), 1);
        }
        // A table the killed writer did not touch still has its two rows.
        QCOMPARE(cn.openRecordset(QStringLiteral("SELECT count(*) FROM Quelle")).value(0).toInt(), 2);
        // The recovered file has to accept new writes.
        cn.execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext, Zeitstempel) VALUES (?, ?)"),
                   {QStringLiteral("after the crash"), QStringLiteral("17.12.2026 21:05:00 ")});
        // Also true of the files left in rollback mode: the open has switched them to WAL.
        QCOMPARE(cn.openRecordset(QStringLiteral("PRAGMA journal_mode")).value(0).toString(), QStringLiteral("wal"));
    }

    // A hot journal is judged on a copy in the temporary folder: when it finds no room there (a
    // file-size limit, met by the journal's copy or by the file's after it), the start is refused
    // as for a missing file, saying why, and nothing is written anywhere. The check runs in a
    // process of its own under the limit, SIGXFSZ with its default action, as in a program.
    void hotJournalWithoutRoomForItsCopyIsRefusedSayingWhy_data()
    {
        QTest::addColumn<bool>("journalFits");
        // With false the limit is 8192 bytes, less than the journal. With true it equals the
        // journal's size, so that copy just fits and the larger database file exceeds it.
        QTest::newRow("the journal's copy meets the limit") << false;
        QTest::newRow("the file's copy meets the limit") << true;
    }

    void hotJournalWithoutRoomForItsCopyIsRefusedSayingWhy()
    {
        QFETCH(bool, journalFits);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("alarm.db"));
        STOP_ON_FAILURE(makeWithHotJournal(path));
        const qint64 journalSize = QFileInfo(path + QStringLiteral("-journal")).size();
        // Both rows rest on the order 8192 < journal < database file. If it did not hold, the
        // limit would be met by the wrong copy or by none.
        QVERIFY(journalSize > 8192);
        QVERIFY(QFileInfo(path).size() > journalSize);
        const QMap<QString, QByteArray> files = folderHashes(dir.path());
        const PrivateTemp temp;
        QVERIFY(temp.isValid());

        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // The soft limit is changed and the hard one keeps the value just read, so no privilege is
        // needed to set it.
        limit.rlim_cur = journalFits ? rlim_t(journalSize) : 8192;
        QProcess check;
        // Runs in the child between fork and exec, so the limit does not bind this process. The
        // signal's default action is set explicitly, as an ignored signal would stay ignored
        // across exec.
        check.setChildProcessModifier([limit] {
            std::signal(SIGXFSZ, SIG_DFL);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        check.start(QStringLiteral(DATABASE_CHECK_CHILD), {path, QStringLiteral("Meldungsevent"), QStringLiteral("Telefon")});
        QVERIFY2(check.waitForFinished(60000), qPrintable(check.errorString()));
        const QString said = QString::fromLocal8Bit(check.readAllStandardOutput()).trimmed();
        // Checked before the exit code: a child that met the limit unprepared would be ended by
        // SIGXFSZ, and its unfinished copy would stay in the temporary folder.
        QVERIFY2(check.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("the check was killed, leaving %1 in the temporary folder")
                                .arg(temp.entries().join(QStringLiteral(", ")))));
        // The child exits with 1 for a refusal, 0 for an opened file and 2 for wrong usage.
        QCOMPARE(check.exitCode(), 1);
        // The number 14 is SQLite's code for a file it cannot open. The reason is the system's
        // text for EFBIG, a file grown too large.
        const QString refused =
            QStringLiteral("refused 14 unable to open database file (%1) Error opening database: its hot journal is "
                           "judged on a copy in %2, which could not be made: %3")
                .arg(path, temp.path(), QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(said, refused);
        // The journal must still be there unchanged, or the committed state could no longer be
        // recovered.
        QCOMPARE(folderHashes(dir.path()), files);
        QCOMPARE(temp.entries(), QStringList());

        // With room again, the same file is judged and opens as last committed.
        DbConnection cn;
        // The limit applied to the child, so this process has room for the copy. The killed
        // inserts were never committed, hence the count of 0.
        cn.open(path, startRequirements());
        QCOMPARE(cn.openRecordset(QStringLiteral("SELECT count(*) FROM Meldungsevent")).value(0).toInt(), 0);
        QCOMPARE(temp.entries(), QStringList());
    }

    // The copy of a hot journal goes into the temporary folder asked for ($TMPDIR, a relative one
    // below the working folder; empty, /tmp) or nowhere: a folder that is missing or no folder
    // refuses the file, naming it, and nothing is made anywhere else.
    void hotJournalIsJudgedOnlyInTheTemporaryFolderAskedFor_data()
    {
        QTest::addColumn<QString>("tmpdir");  // "%1": the test's working folder
        QTest::addColumn<QString>("made");    // in the working folder: "name/" a folder, "name" a file
        QTest::addColumn<QString>("refused"); // the folder the refusal names, or none: judged and opened
        QTest::addColumn<int>("cause");
        // The expected cause is the system's error number, whose text ends the message: ENOENT for
        // a folder that does not exist, ENOTDIR for a plain file in its place.
        QTest::newRow("missing folder") << QStringLiteral("%1/missing") << QString() << QStringLiteral("%1/missing") << ENOENT;
        QTest::newRow("missing relative folder") << QStringLiteral("missing/tmp") << QString()
                                                 << QStringLiteral("%1/missing/tmp") << ENOENT;
        QTest::newRow("a file") << QStringLiteral("%1/file") << QStringLiteral("file") << QStringLiteral("%1/file") << ENOTDIR;
        // An empty third text means that the file must open, and the cause is then not looked at.
        QTest::newRow("relative folder") << QStringLiteral("tmp") << QStringLiteral("tmp/") << QString() << 0;
        QTest::newRow("empty: the system's") << QString() << QString() << QString() << 0;
    }

    void hotJournalIsJudgedOnlyInTheTemporaryFolderAskedFor()
    {
        QFETCH(QString, tmpdir);
        QFETCH(QString, made);
        QFETCH(QString, refused);
        QFETCH(int, cause);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The database and the working folder are kept apart, so that the changes in each can be
        // checked separately.
        const QString path = dir.filePath(QStringLiteral("database/alarm.db"));
        STOP_ON_FAILURE(makeWithHotJournal(path));
        const QString working = dir.filePath(QStringLiteral("working"));
        QVERIFY(QDir().mkpath(working));
        // "tmp/" makes a folder named tmp; a name without the slash makes a plain file.
        if (made.endsWith(u'/'))
            QVERIFY(QDir(working).mkdir(made.chopped(1)));
        else if (!made.isEmpty())
            STOP_ON_FAILURE(writeFile(working + u'/' + made, "not a folder"));
        const QMap<QString, QByteArray> files = folderHashes(QFileInfo(path).absolutePath());
        const QStringList workingEntries = folderEntries(working);
        // The root folder is watched too, for copies that end up there. Comparing before and after
        // ignores entries that existed already.
        const auto inRoot = [] { return QDir(QStringLiteral("/")).entryList({QStringLiteral("alarm-db-check-*")}); };
        const QStringList rootEntries = inRoot();

        const QString previous = QDir::currentPath();
        const QByteArray previousTmpdir = qgetenv("TMPDIR");
        const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        // Set up before anything is changed, so a check that returns early still restores the
        // working folder and the variable for the slots that follow.
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(previous);
            if (hadTmpdir)
                qputenv("TMPDIR", previousTmpdir);
            else
                qunsetenv("TMPDIR");
        });
        QVERIFY(QDir::setCurrent(working));
        // "%1/missing" becomes an absolute path, "tmp" stays relative to the working folder, and
        // the empty text leaves the variable set but empty.
        qputenv("TMPDIR", QFile::encodeName(QString(tmpdir).replace(QStringLiteral("%1"), working)));

        DbConnection cn;
        try {
            cn.open(path, startRequirements());
            // Reached when the open succeeded, which is right for rows that expect no refusal.
            QVERIFY2(refused.isEmpty(), "the file was opened");
        } catch (const RuntimeError &e) {
            QVERIFY2(!refused.isEmpty(), qPrintable(e.description()));
            QCOMPARE(e.number(), 14L);
            // The message names the folder in absolute form: for "missing/tmp" it is the working
            // folder followed by /missing/tmp.
            QCOMPARE(e.description(), QStringLiteral("unable to open database file (%1) Error opening database: its hot "
                                                     "journal is judged on a copy in %2, which could not be made: %3")
                                          .arg(path, refused.arg(working), QString::fromLocal8Bit(std::strerror(cause))));
            // Compared after a refusal alone, because a successful open rolls the journal back and
            // so changes the folder.
            QCOMPARE(folderHashes(QFileInfo(path).absolutePath()), files);
        }
        QCOMPARE(cn.isOpen(), refused.isEmpty());
        // Holds for success and refusal alike: no folder was created to make up for a missing one.
        QCOMPARE(folderEntries(working), workingEntries);
        // The copy was allowed to go here, but it must be gone after the open.
        if (made.endsWith(u'/'))
            QCOMPARE(folderEntries(working + u'/' + made), QStringList());
        QCOMPARE(inRoot(), rootEntries);
    }

    // The alarm database as the programs ask for it: table names compared as SQLite compares them.
    void fileThatMeetsTheRequirementsOpensInWal()
    {
        DbConnection::Requirements requirements;
        // The first name is spelled with a capital E, unlike the Meldungsevent used in the SQL of
        // this class, and must still be found.
        requirements.tables = QStringList{QStringLiteral("MeldungsEvent"), QStringLiteral("_PassWord")};
        requirements.writable = true;
        DbConnection cn;
        cn.open(m_db, requirements);
        QCOMPARE(cn.openRecordset(QStringLiteral("PRAGMA journal_mode")).value(0).toString(), QStringLiteral("wal"));
        // Sets the column to its own value, which takes the write lock without altering the shared
        // data.
        cn.execute(QStringLiteral("UPDATE Einstellungen SET Fehlerintervall = Fehlerintervall"));
    }

    void openUsesWalAndBusyTimeout()
    {
        DbConnection cn;
        cn.open(m_db);
        Recordset mode = cn.openRecordset(QStringLiteral("PRAGMA journal_mode"));
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
        // WAL is stored in the file, but the timeout belongs to a connection and has to be set at
        // each open.
        Recordset timeout = cn.openRecordset(QStringLiteral("PRAGMA busy_timeout"));
        QCOMPARE(timeout.value(0).toInt(), DbConnection::BusyTimeoutMs);
    }

    void pathWithUriCharactersOpens()
    {
        // In an SQLite URI "#" starts the fragment, "?" the parameters and "%" an escape. None of
        // them may be read that way in a path.
        const QString folder = m_dir.filePath(QStringLiteral("a #b ?c %d"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = TestDatabase::make(folder + QStringLiteral("/alarm.db"));
        DbConnection cn;
        cn.open(path);
        // The two rows show that the intended file was opened and not an empty one under a
        // shortened name.
        QCOMPARE(cn.openRecordset(QStringLiteral("SELECT count(*) FROM Quelle")).value(0).toInt(), 2);
    }

    void executeBindsValuesAndCountsRows()
    {
        DbConnection cn;
        cn.open(m_db);
        // A quote, a semicolon and a comment mark would end or extend a statement put together as
        // text. Bound as a value, the text must come back unchanged.
        const QString text = QStringLiteral("Datei 'C:\\x' weg; DROP TABLE Meldung; --");
        QCOMPARE(cn.execute(QStringLiteral("INSERT INTO Meldung (MeldungsKennzeichen, Meldung, QuelleID, "
                                           "Ausloeser, AktionID, SMS) VALUES (?, ?, ?, ?, ?, ?)"),
                            {900, text, 1, QStringLiteral("/tmp/x"), 1, 1}),
                 1);
        Recordset rs = cn.openRecordset(QStringLiteral("SELECT Meldung FROM Meldung WHERE MeldungsKennzeichen = ?"),
                                        {900});
        // The field is looked up in lower case although the column is spelled Meldung.
        QCOMPARE(rs.value(QStringLiteral("meldung")).toString(), text);
        // Takes the row out again for the slots that share the file; the result counts the deleted
        // row.
        QCOMPARE(cn.execute(QStringLiteral("DELETE FROM Meldung WHERE MeldungsKennzeichen = ?"), {900}), 1);
    }

    void sqlErrorsCarryDriverCodeAndText()
    {
        DbConnection cn;
        cn.open(m_db);
        try {
            cn.execute(QStringLiteral("SELECT * FROM NoSuchTable"));
            QFAIL("no error");
        } catch (const RuntimeError &e) {
            QCOMPARE(e.number(), 1L); // SQLITE_ERROR
            QVERIFY2(e.description().contains(QStringLiteral("NoSuchTable")), qPrintable(e.description()));
        }
        try {
            cn.execute(QStringLiteral("INSERT INTO Quelle (ID, Name) VALUES (1, 'twice')"));
            QFAIL("no error");
        } catch (const RuntimeError &e) {
            // SQLite keeps the primary code in the low byte. A violated primary key is 1555, that
            // is 6 * 256 + 19, and masks to 19.
            QCOMPARE(e.number() & 0xff, 19L); // SQLITE_CONSTRAINT, any extended code
        }
        // A connection that was never opened gives the layer's own error number, not one of
        // SQLite's.
        QCOMPARE(errorNumberOf([] {
                     DbConnection closed;
                     closed.execute(QStringLiteral("SELECT 1"));
                 }),
                 ErrorNumber::ConnectionUnusable);
    }

    void forwardOnlyNavigation()
    {
        DbConnection cn;
        cn.open(m_db);
        Recordset rs = cn.openRecordset(QStringLiteral("SELECT ID, Name FROM Aktion ORDER BY ID"));
        QCOMPARE(rs.cursorType(), Recordset::CursorType::ForwardOnly);
        // A forward-only set reads as it goes and cannot know its size, so it reports -1.
        QCOMPARE(rs.recordCount(), -1);
        // The first record is current right after opening, without a move.
        QVERIFY(!rs.isBOF());
        QList<int> ids;
        for (; !rs.isEOF(); rs.moveNext())
            ids.append(rs.value(QStringLiteral("ID")).toInt());
        QCOMPARE(ids, QList<int>({1, 2, 5, 6, 7}));
        // Past the end, reading and moving on both raise an error.
        QCOMPARE(errorNumberOf([&] { rs.value(0); }), ErrorNumber::NoCurrentRecord);
        QCOMPARE(errorNumberOf([&] { rs.moveNext(); }), ErrorNumber::NoCurrentRecord);
        // Moving to the end and editing are refused because of the cursor type, not because of the
        // position.
        QCOMPARE(errorNumberOf([&] { rs.moveLast(); }), ErrorNumber::NotSupported);
        QCOMPARE(errorNumberOf([&] { rs.setValue(0, 1); }), ErrorNumber::NotSupported);
        rs.moveFirst(); // runs the query again
        QCOMPARE(rs.value(0).toInt(), 1);
        QCOMPARE(errorNumberOf([&] { rs.value(QStringLiteral("Nope")); }), ErrorNumber::ItemNotFound);

        Recordset empty = cn.openRecordset(QStringLiteral("SELECT * FROM Aktion WHERE ID = ?"), {42});
        // A result without records is at its beginning and at its end at once, which tells it from
        // a set that was merely read through.
        QVERIFY(empty.isEOF());
        QVERIFY(empty.isBOF());
        rs.close();
        // Once closed, even the question for the end is an error.
        QCOMPARE(errorNumberOf([&] { rs.isEOF(); }), ErrorNumber::ObjectClosed);
    }

    void closingTheConnectionReleasesOpenRecordsets()
    {
        DbConnection cn;
        cn.open(m_db);
        Recordset rs = cn.openRecordset(QStringLiteral("SELECT ID FROM Aktion ORDER BY ID"));
        // Reading one record leaves the query unfinished, so closing the connection meets a
        // statement still in progress.
        QCOMPARE(rs.value(0).toInt(), 1);
        cn.close();
        QVERIFY(!cn.isOpen());
        // The variable outlives the connection. It has to report a closed object and must not
        // reach into the ended query.
        QCOMPARE(errorNumberOf([&] { rs.value(0); }), ErrorNumber::ObjectClosed);
        QCOMPARE(errorNumberOf([&] { rs.moveNext(); }), ErrorNumber::ObjectClosed);
        cn.open(m_db); // the file is not left locked
        QCOMPARE(cn.execute(QStringLiteral("UPDATE Einstellungen SET Sammelmeldung = Sammelmeldung")), 1);
    }

    void valuesKeepTheirKindThroughBinding_data()
    {
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<QString>("sqliteType");
        QTest::newRow("int") << QVariant(42) << QStringLiteral("integer");
        QTest::newRow("bool") << QVariant(true) << QStringLiteral("integer");
        QTest::newRow("double") << QVariant(2.5) << QStringLiteral("real");
        QTest::newRow("text with umlaut") << QVariant(QStringLiteral("Störung")) << QStringLiteral("text");
        QTest::newRow("null") << QVariant() << QStringLiteral("null");
        // The length is given explicitly, since the first byte is a zero and would otherwise end
        // the text at once.
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1", 2)) << QStringLiteral("blob");
    }

    void valuesKeepTheirKindThroughBinding()
    {
        QFETCH(QVariant, bound);
        QFETCH(QString, sqliteType);
        DbConnection cn;
        cn.open(m_db);
        // The value is bound twice: once to have SQLite name its storage type, once to read it
        // back.
        Recordset rs = cn.openRecordset(QStringLiteral("SELECT typeof(?), ?"), {bound, bound});
        QCOMPARE(rs.value(0).toString(), sqliteType);
        QCOMPARE(rs.value(1).isNull(), bound.isNull());
        // A bool is stored as an integer and comes back as "1", whereas the bound value reads
        // "true", so the texts are not compared for it.
        if (!bound.isNull() && bound.metaType().id() != QMetaType::Bool)
            QCOMPARE(rs.value(1).toString(), bound.toString());
        // A placeholder without a value is refused, not taken as null.
        QCOMPARE(errorNumberOf([&] { cn.openRecordset(QStringLiteral("SELECT ?"), {}); }), ErrorNumber::InvalidArgument);
    }

    void wholeNumbersKeepAll64Bits_data()
    {
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<qlonglong>("expected");
        constexpr qint64 wide = Q_INT64_C(0x100000005); // 2^32 + 5: cut to 32 bits it reads 5
        QTest::newRow("qlonglong") << QVariant(qlonglong(wide)) << qlonglong(wide);
        // Cut to 32 bits this would read -5, so a lost upper half shows for negative values too.
        QTest::newRow("negative qlonglong") << QVariant(qlonglong(-wide)) << qlonglong(-wide);
        QTest::newRow("qulonglong") << QVariant(qulonglong(wide)) << qlonglong(wide);
        // Needs a long of 64 bits, as on 64-bit Linux.
        QTest::newRow("long") << QVariant::fromValue(long(wide)) << qlonglong(wide);
        // 2^63 - 1 has no exact double. A detour through floating point would round it to 2^63 and
        // show here.
        QTest::newRow("largest") << QVariant(std::numeric_limits<qlonglong>::max())
                                 << std::numeric_limits<qlonglong>::max();
    }

    // Both ways a value reaches a statement: execute and a record set's query.
    void wholeNumbersKeepAll64Bits()
    {
        QFETCH(QVariant, bound);
        QFETCH(qlonglong, expected);
        DbConnection cn;
        cn.open(m_db);
        // A temporary table belongs to this connection and vanishes with it, so the shared file
        // stays as it is and each row can create the table anew.
        cn.execute(QStringLiteral("CREATE TEMP TABLE Wide (v INTEGER)"));
        QCOMPARE(cn.execute(QStringLiteral("INSERT INTO Wide (v) VALUES (?)"), {bound}), 1);
        Recordset stored = cn.openRecordset(QStringLiteral("SELECT v, typeof(v) FROM Wide"));
        QCOMPARE(stored.value(0).toLongLong(), expected);
        QCOMPARE(stored.value(1).toString(), QStringLiteral("integer"));
        stored.close();
        // The third placeholder tests the value inside a comparison. The count makes this an
        // aggregate query, which yields a record even when nothing matches; a wrong value then
        // shows as 0.
        Recordset selected = cn.openRecordset(QStringLiteral("SELECT ?, typeof(?), count(*) FROM Wide WHERE v = ?"),
                                              {bound, bound, bound});
        QCOMPARE(selected.value(0).toLongLong(), expected);
        QCOMPARE(selected.value(1).toString(), QStringLiteral("integer"));
        QCOMPARE(selected.value(2).toLongLong(), 1LL);
    }

    void staticConnectionSurvivesNormalExit()
    {
        QProcess child;
        child.start(QStringLiteral(STATIC_CONNECTION_EXIT), {m_db});
        QVERIFY(child.waitForFinished(30000));
        // A crash while statics are destroyed would come after main has returned its result, so
        // the way the process ended is checked as well as its code.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    void staticNavigation()
    {
        DbConnection cn;
        cn.open(m_db);
        Recordset rs = cn.openRecordset(QStringLiteral("SELECT ID FROM Aktion ORDER BY ID"), {},
                                        Recordset::CursorType::Static);
        // A static set knows its size, unlike a forward-only one.
        QCOMPARE(rs.recordCount(), 5);
        rs.moveLast();
        QCOMPARE(rs.value(0).toInt(), 7);
        rs.movePrevious();
        QCOMPARE(rs.value(0).toInt(), 6);
        rs.moveFirst();
        // One step before the first record is a valid position: it is the beginning but not the
        // end, and there is nothing to read. A further step back is an error, and moving on
        // returns to the first record.
        rs.movePrevious();
        QVERIFY(rs.isBOF());
        QVERIFY(!rs.isEOF());
        QCOMPARE(errorNumberOf([&] { rs.value(0); }), ErrorNumber::NoCurrentRecord);
        QCOMPARE(errorNumberOf([&] { rs.movePrevious(); }), ErrorNumber::NoCurrentRecord);
        rs.moveNext();
        QCOMPARE(rs.value(0).toInt(), 1);
        // A set from a query takes no new records, even with a static cursor.
        QCOMPARE(errorNumberOf([&] { rs.addNew(); }), ErrorNumber::NotSupported);
    }

    void nullValues()
    {
        DbConnection cn;
        cn.open(m_db);
        // An empty text and a zero are values; NULL alone counts as null.
        Recordset rs = cn.openRecordset(QStringLiteral("SELECT NULL AS a, '' AS b, 0 AS c"));
        QVERIFY(rs.isNull(QStringLiteral("a")));
        QVERIFY(!rs.isNull(QStringLiteral("b")));
        QVERIFY(!rs.isNull(QStringLiteral("c")));

        Recordset mem = people();
        // The last record is number 4, so one step back is number 3, whose Ort is null.
        mem.moveLast();
        mem.movePrevious();
        QVERIFY(mem.isNull(QStringLiteral("Ort")));
        mem.setValue(QStringLiteral("Ort"), QStringLiteral("Bonn"));
        QCOMPARE(mem.value(QStringLiteral("Ort")).toString(), QStringLiteral("Bonn"));
        // An empty QVariant sets the field back to null, not to an empty text.
        mem.setValue(QStringLiteral("Ort"), QVariant());
        QVERIFY(mem.isNull(QStringLiteral("Ort")));
    }

    void inMemoryFieldsAndEditing()
    {
        Recordset rs;
        QCOMPARE(rs.state(), Recordset::State::Closed);
        // Fields are defined while the set is closed, and in that state it has no position to ask
        // for.
        QCOMPARE(errorNumberOf([&] { rs.isEOF(); }), ErrorNumber::ObjectClosed);
        rs.appendField(QStringLiteral("Nr"), QMetaType::Double);
        // Field names are compared without regard to case, so "nr" collides with "Nr".
        QCOMPARE(errorNumberOf([&] { rs.appendField(QStringLiteral("nr")); }), ErrorNumber::InvalidArgument);
        rs.appendField(QStringLiteral("Text"));
        rs.open();
        // Once the set is open, its fields are fixed.
        QCOMPARE(errorNumberOf([&] { rs.appendField(QStringLiteral("Late")); }), ErrorNumber::ObjectOpen);
        QVERIFY(rs.isEOF() && rs.isBOF());
        QCOMPARE(rs.recordCount(), 0);

        rs.addNew();
        // A value is converted to the field's type when it is set: the text "12" becomes the
        // number 12, a text that is no number is refused, and below the number 7 becomes the text
        // "7".
        rs.setValue(QStringLiteral("Nr"), QStringLiteral("12"));
        QCOMPARE(rs.value(QStringLiteral("Nr")).metaType().id(), int(QMetaType::Double));
        QCOMPARE(errorNumberOf([&] { rs.setValue(QStringLiteral("Nr"), QStringLiteral("zwölf")); }),
                 ErrorNumber::TypeMismatch);
        rs.setValue(QStringLiteral("Text"), 7);
        QCOMPARE(rs.value(QStringLiteral("Text")), QVariant(QStringLiteral("7")));
        rs.update();
        QCOMPARE(rs.recordCount(), 1);

        rs.addNew(); // left pending: the next move saves it
        rs.setValue(0, 13);
        rs.moveFirst();
        QCOMPARE(rs.recordCount(), 2);

        // In contrast to the pending record above, cancelUpdate drops this one, so the count stays
        // at 2.
        rs.addNew();
        rs.setValue(0, 99);
        rs.cancelUpdate();
        QCOMPARE(rs.recordCount(), 2);

        // Delete: the record is gone, the position needs a move, MoveNext lands on the follower.
        rs.moveFirst();
        rs.deleteRecord();
        QCOMPARE(errorNumberOf([&] { rs.value(0); }), ErrorNumber::NoCurrentRecord);
        rs.moveNext();
        QCOMPARE(rs.value(0).toDouble(), 13.0);
        QCOMPARE(rs.recordCount(), 1);
        // Deletes the last remaining record. The move after it finds no follower and arrives at
        // the end.
        rs.deleteRecord();
        rs.moveNext();
        QVERIFY(rs.isEOF());
        QCOMPARE(rs.recordCount(), 0);
        QCOMPARE(errorNumberOf([&] { rs.deleteRecord(); }), ErrorNumber::NoCurrentRecord);

        rs.close();
        rs.open(); // reopening an in-memory record set starts empty with the same fields
        QCOMPARE(rs.fieldCount(), 2);
        QCOMPARE(rs.recordCount(), 0);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<long>("error");

        const QList<int> none;
        // A condition has the form [field] = 'value', and several are joined by AND. The rows up
        // to "blank find string" are accepted, the ones after it must be refused.
        QTest::newRow("one term") << QStringLiteral("[Name] = 'Meier'") << QList<int>{1, 3} << 0L;
        QTest::newRow("two terms") << QStringLiteral("[Name] = 'Meier' AND [Ort] = 'Köln'") << QList<int>{1} << 0L;
        QTest::newRow("lower-case and, spaces") << QStringLiteral("  [Name]='Meier'   and   [Nr] = '3' ")
                                                << QList<int>{3} << 0L;
        QTest::newRow("doubled quote") << QStringLiteral("[Name] = 'O''Neill'") << QList<int>{2} << 0L;
        QTest::newRow("number field as text") << QStringLiteral("[Nr] = '2'") << QList<int>{2} << 0L;
        QTest::newRow("exact text only") << QStringLiteral("[Name] = 'meier'") << none << 0L;
        QTest::newRow("empty value") << QStringLiteral("[Name] = ''") << QList<int>{4} << 0L;
        // Record 3 has a null Ort, which is not equal to an empty text. The row above does match,
        // because the name of record 4 is an empty text.
        QTest::newRow("null matches nothing") << QStringLiteral("[Ort] = ''") << none << 0L;
        QTest::newRow("field name any case") << QStringLiteral("[ort] = 'Bonn'") << QList<int>{2, 4} << 0L;
        // An empty condition hides the records instead of lifting the filter; clearFilter does the
        // latter.
        QTest::newRow("empty find string") << QString() << none << 0L;
        QTest::newRow("blank find string") << QStringLiteral("   ") << none << 0L;
        QTest::newRow("unknown field") << QStringLiteral("[Strasse] = 'x'") << none << ErrorNumber::ItemNotFound;
        QTest::newRow("unterminated quote") << QStringLiteral("[Name] = 'Meier") << none << ErrorNumber::InvalidArgument;
        // The value ends at the second quote, after the O, and what follows is neither AND nor the
        // end.
        QTest::newRow("single quote inside") << QStringLiteral("[Name] = 'O'Neill'") << none << ErrorNumber::InvalidArgument;
        QTest::newRow("no brackets") << QStringLiteral("Name = 'Meier'") << none << ErrorNumber::InvalidArgument;
        QTest::newRow("other operator") << QStringLiteral("[Name] <> 'Meier'") << none << ErrorNumber::InvalidArgument;
        QTest::newRow("OR") << QStringLiteral("[Name] = 'Meier' OR [Nr] = '2'") << none << ErrorNumber::InvalidArgument;
        QTest::newRow("dangling AND") << QStringLiteral("[Name] = 'Meier' AND") << none << ErrorNumber::InvalidArgument;
        // Blanks are optional around the equals sign but required between a value and AND.
        QTest::newRow("glued AND") << QStringLiteral("[Name] = 'Meier'AND [Nr] = '1'") << none << ErrorNumber::InvalidArgument;
        QTest::newRow("unquoted value") << QStringLiteral("[Nr] = 2") << none << ErrorNumber::InvalidArgument;
        QTest::newRow("empty brackets") << QStringLiteral("[] = 'x'") << none << ErrorNumber::InvalidArgument;
    }

    void filter()
    {
        QFETCH(QString, find);
        QFETCH(QList<int>, expected);
        QFETCH(long, error);

        Recordset rs = people();
        const long got = errorNumberOf([&] { rs.setFilter(find); });
        QCOMPARE(got, error);
        if (error != 0) {
            // The set was unfiltered before, so all four records must still be visible.
            QCOMPARE(numbers(rs), QList<int>({1, 2, 3, 4})); // a failed filter changes nothing
            return;
        }
        QCOMPARE(numbers(rs), expected);
        // The count covers the visible records, not the ones stored.
        QCOMPARE(rs.recordCount(), expected.size());
        // The condition is given back as it was passed in, blanks included.
        QCOMPARE(rs.filter(), find);
        rs.clearFilter();
        QCOMPARE(numbers(rs), QList<int>({1, 2, 3, 4}));
    }

    void filterFollowsEdits()
    {
        Recordset rs = people();
        rs.setFilter(QStringLiteral("[Ort] = 'Bonn'"));
        QCOMPARE(numbers(rs), QList<int>({2, 4}));
        // The record added under the filter meets the condition and appears at the end of the
        // visible ones.
        rs.addNew();
        rs.setValue(QStringLiteral("Nr"), 5);
        rs.setValue(QStringLiteral("Ort"), QStringLiteral("Bonn"));
        rs.update();
        QCOMPARE(numbers(rs), QList<int>({2, 4, 5}));
        // The first visible record is number 2, not number 1. Deleting it removes it for good, as
        // the full list shows once the filter is gone.
        rs.moveFirst();
        rs.deleteRecord();
        rs.clearFilter();
        QCOMPARE(numbers(rs), QList<int>({1, 3, 4, 5}));
    }

    void copiesShareOneRecordset()
    {
        Recordset a = people();
        Recordset b = a;
        // Copies share the position as well: moving one moves the other.
        b.moveLast();
        QCOMPARE(a.value(QStringLiteral("Nr")).toInt(), 4);
    }

    void rollbackLeavesNothing()
    {
        DbConnection cn;
        cn.open(m_db);
        cn.beginTrans();
        QVERIFY(cn.inTransaction());
        cn.execute(QStringLiteral("INSERT INTO Personal (lfdNr, Name) VALUES (?, ?)"),
                   {QStringLiteral("77"), QStringLiteral("Temp")});
        cn.rollbackTrans();
        QVERIFY(!cn.inTransaction());
        // The inserted person must be gone, and the connection goes on working after the rollback.
        QCOMPARE(cn.openRecordset(QStringLiteral("SELECT count(*) FROM Personal WHERE lfdNr = '77'")).value(0).toInt(), 0);

        // A connection closed inside a transaction leaves nothing behind either.
        {
            DbConnection other;
            other.open(m_db);
            // Neither committed nor rolled back: the end of the scope destroys the connection with
            // its transaction open.
            other.beginTrans();
            other.execute(QStringLiteral("INSERT INTO Personal (lfdNr) VALUES ('78')"));
        }
        QCOMPARE(cn.openRecordset(QStringLiteral("SELECT count(*) FROM Personal WHERE lfdNr = '78'")).value(0).toInt(), 0);
    }

    void twoConnectionsWriteAtOnce()
    {
        // Two writers on one file, as the watcher and the administration program are, with a
        // reader streaming the table meanwhile. None of them may fail on a lock.
        std::atomic<int> failures{0};
        // Written by a writer thread and read by this one after both have been joined, so it needs
        // no lock.
        QString firstError;
        const int perWriter = 300;
        auto writer = [&](int base) {
            try {
                DbConnection cn;
                cn.open(m_db);
                for (int i = 0; i < perWriter; ++i) {
                    // Every third step, 100 of 300, uses a transaction of two statements, the
                    // others a single insert. Either way a step adds one row.
                    if (i % 3 == 0) {
                        cn.beginTrans();
                        cn.execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext) VALUES (?)"),
                                   {QStringLiteral("w%1-%2").arg(base).arg(i)});
                        cn.execute(QStringLiteral("UPDATE Meldungsevent SET StatusSMS = 1 WHERE Meldungstext = ?"),
                                   {QStringLiteral("w%1-%2").arg(base).arg(i)});
                        cn.commitTrans();
                    } else {
                        cn.execute(QStringLiteral("INSERT INTO Meldungsevent (Meldungstext) VALUES (?)"),
                                   {QStringLiteral("w%1-%2").arg(base).arg(i)});
                    }
                }
            } catch (const RuntimeError &e) {
                // An exception must not leave a thread's function, as that would end the process.
                // The atomic counter lets the first failure alone store its text.
                if (failures++ == 0)
                    firstError = e.description();
            }
        };
        std::thread t1(writer, 1);
        std::thread t2(writer, 2);
        {
            // The reader has a connection of its own and runs in this thread while the writers
            // work.
            DbConnection reader;
            reader.open(m_db);
            for (int round = 0; round < 20; ++round) {
                Recordset rs = reader.openRecordset(QStringLiteral("SELECT * FROM Meldungsevent ORDER BY ID DESC"));
                // Reads to the end record by record, so the read stays open while other
                // connections commit.
                while (!rs.isEOF())
                    rs.moveNext();
            }
        }
        // Both writers must have finished before the failures and the rows are counted.
        t1.join();
        t2.join();
        QVERIFY2(failures == 0, qPrintable(firstError));
        DbConnection cn;
        cn.open(m_db);
        // In LIKE the underscore stands for one character, here the writer's number: "w1-0" and
        // "w2-299" both match. With 300 steps a writer the total must be 600.
        QCOMPARE(cn.openRecordset(QStringLiteral("SELECT count(*) FROM Meldungsevent WHERE Meldungstext LIKE 'w_-%'"))
                     .value(0)
                     .toInt(),
                 2 * perWriter);
    }
};

QTEST_GUILESS_MAIN(TestData)
#include "tst_data.moc"
