/*
 * Checks how ProfileFile reads and writes INI files: which entry a lookup finds, how a value is
 * trimmed and cut, and what a write leaves untouched. Many tests put exact bytes on disk, call
 * read() or write() and compare the bytes afterwards, so line ends, comments and encoding count
 * too. init() and cleanup() give each test its own folder. The two permission tests start this
 * program again as an unprivileged user when permissions do not bind the current one.
 */
#include "TestFiles.h"
#include "AnsiCodePage.h"
#include "ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// "<default>" appears in no test file, so getting it back proves that nothing was found. The size
// includes one place that the result cannot use, as resultIsCutToTheBuffer() shows.
QString read(const QString &path, const QString &section, const QString &key,
             const QString &def = QStringLiteral("<default>"), int size = 2048)
{
    return ProfileFile::readString(path, section, key, def, size);
}

// Takes plain strings and so cannot ask for a removal. Tests that remove a key or a section call
// ProfileFile::writeString with std::nullopt themselves.
bool write(const QString &path, const QString &section, const QString &key, const QString &value)
{
    return ProfileFile::writeString(path, section, key, value);
}

// True when this process may write into a folder without write permission (root).
bool permissionsIgnored(const QString &folder)
{
    // Creating a file is the test, because the permission bits look the same to every user.
    QFile probe(folder + QStringLiteral("/probe"));
    const bool wrote = probe.open(QIODevice::WriteOnly);
    // The probe has to go again, since a test may list the folder's files afterwards.
    if (wrote)
        probe.remove();
    return wrote;
}

// Where permissions do not bind this process (root), runs one test function of this program
// again as an unprivileged user. Skips when that is not possible either.
void rerunUnprivileged(const char *function)
{
    // The variable is set for the child process below. Finding it here means this already is the
    // second run, so the test fails instead of starting yet another child.
    if (qEnvironmentVariableIsSet("PROFILE_TEST_UNPRIVILEGED"))
        QFAIL("permissions are ignored even without privileges");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("running with rights that ignore permissions, and setpriv is missing");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PROFILE_TEST_UNPRIVILEGED"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Error output joins normal output, so the text searches below see both, for example a message
    // from setpriv itself.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Clearing the supplementary groups matters because rights could otherwise still come from
    // them. The function name as the last argument makes Qt Test run that one test function.
    child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                          QString::fromLatin1(function)});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && output.contains("PASS   :"))
        return;
    // Without a "Totals:" line the test program did not reach its summary, perhaps because the
    // user could not be switched or the program could not be started. That says nothing about
    // ProfileFile, so it is a skip.
    if (output.contains("Permission denied") || !output.contains("Totals:"))
        QSKIP("running with rights that ignore permissions; no unprivileged run possible");
    // The child ran to its end without success, and its whole output becomes the failure message.
    QFAIL(output.constData());
}

} // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Only a path so far; the file appears when a test writes it.
        m_ini = m_dir->filePath(QStringLiteral("test.ini"));
    }

    void cleanup()
    {
        // Must come before the reset: readOnlyFolderChangesNothing() takes the write permission
        // away, and without it the folder's files could not be deleted.
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_dir.reset();
    }

    void missingGivesDefault_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("section missing") << QStringLiteral("Other") << QStringLiteral("a") << QStringLiteral("dflt");
        QTest::newRow("key missing") << QStringLiteral("Main") << QStringLiteral("zz") << QStringLiteral("dflt");
        QTest::newRow("key without =") << QStringLiteral("Main") << QStringLiteral("bare") << QStringLiteral("dflt");
        // An empty section name does not reach the entries above the first header.
        QTest::newRow("key before any section") << QStringLiteral("") << QStringLiteral("top")
                                                << QStringLiteral("dflt");
        // Being present decides, not having content: "empty=" gives an empty text and not the
        // default.
        QTest::newRow("empty value is a value") << QStringLiteral("Main") << QStringLiteral("empty") << QString();
        QTest::newRow("found") << QStringLiteral("Main") << QStringLiteral("a") << QStringLiteral("1");
    }

    void missingGivesDefault()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        STOP_ON_FAILURE(writeFile(m_ini, "top=0\r\n[Main]\r\na=1\r\nbare\r\nempty=\r\n"));
        // The default is passed with two trailing blanks and expected without them, so a default
        // is trimmed at its end as well.
        QCOMPARE(read(m_ini, section, key, QStringLiteral("dflt  ")), expected);
    }

    void missingOrBadFileGivesDefault_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no file") << QStringLiteral("missing.ini");
        QTest::newRow("no folder") << QStringLiteral("nofolder/x.ini");
        // An empty path stands for the temporary folder itself.
        QTest::newRow("a folder") << QString();
        // plain.txt is written as a file, so no path can lead through it.
        QTest::newRow("below a file") << QStringLiteral("plain.txt/x.ini");
    }

    void missingOrBadFileGivesDefault()
    {
        QFETCH(QString, path);
        STOP_ON_FAILURE(writeFile(m_dir->filePath(QStringLiteral("plain.txt")), "[Main]\r\na=1\r\n"));
        const QString full = path.isEmpty() ? m_dir->path() : m_dir->filePath(path);
        QCOMPARE(read(full, QStringLiteral("Main"), QStringLiteral("a")), QStringLiteral("<default>"));
        // The one path left out could be created by a write. For the others the write must fail,
        // which also means that a missing folder is not created.
        if (path != QStringLiteral("missing.ini"))
            QVERIFY(!write(full, QStringLiteral("Main"), QStringLiteral("a"), QStringLiteral("2")));
        QCOMPARE(read(QString(), QStringLiteral("Main"), QStringLiteral("a")), QStringLiteral("<default>"));
    }

    void namesMatchWithoutCase()
    {
        // Blanks inside the brackets and around the key are not part of the names.
        STOP_ON_FAILURE(writeFile(m_ini, AnsiCodePage::encode(QStringLiteral("[ Größe ]\r\n  Äpfel = rot \r\n"))));
        // Case is compared character by character: "ß" is not the same as "SS", so this spelling
        // finds nothing, while "GRÖßE" on the next line does.
        QCOMPARE(read(m_ini, QStringLiteral("GRÖSSE"), QStringLiteral("äpfel")), QStringLiteral("<default>"));
        QCOMPARE(read(m_ini, QStringLiteral("GRÖßE"), QStringLiteral("äPFEL")), QStringLiteral("rot"));
        QVERIFY(write(m_ini, QStringLiteral("größe"), QStringLiteral("ÄPFEL"), QStringLiteral("grün")));
        // The header line keeps its bytes. The key line is rebuilt without its blanks but with the
        // spelling from the file, not the "ÄPFEL" of the call.
        QCOMPARE(AnsiCodePage::decode(readFile(m_ini)), QStringLiteral("[ Größe ]\r\nÄpfel=grün\r\n"));
    }

    void firstSectionAndKeyCount()
    {
        STOP_ON_FAILURE(writeFile(m_ini, "[S]\r\nk=1\r\nK=2\r\n[s]\r\nk=3\r\nonly=4\r\n"));
        // The first match wins at both levels: the first [S], and in it the first k.
        QCOMPARE(read(m_ini, QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("1"));
        // The key exists in the second [s], which is not searched once the first section of that
        // name has been found.
        QCOMPARE(read(m_ini, QStringLiteral("s"), QStringLiteral("only")), QStringLiteral("<default>"));
    }

    void valueIsTrimmedAndUnquoted_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks") << QByteArray("k = \t a b \t") << QStringLiteral("a b");
        // Trimming comes first, then one pair of quotes is removed. The blanks inside the quotes
        // stay, which is how a value can keep them.
        QTest::newRow("double quotes") << QByteArray("k=\" a \"") << QStringLiteral(" a ");
        QTest::newRow("single quotes") << QByteArray("k='x'") << QStringLiteral("x");
        // The two ends differ, so they form no pair and both stay.
        QTest::newRow("mixed quotes") << QByteArray("k='x\"") << QStringLiteral("'x\"");
        // One character cannot be the opening and the closing quote at once.
        QTest::newRow("lone quote") << QByteArray("k=\"") << QStringLiteral("\"");
        QTest::newRow("semicolon stays") << QByteArray("k=a ; b") << QStringLiteral("a ; b");
        // The line is split at its first "=", and the rest belongs to the value.
        QTest::newRow("second =") << QByteArray("k=a=b") << QStringLiteral("a=b");
    }

    void valueIsTrimmedAndUnquoted()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, expected);
        STOP_ON_FAILURE(writeFile(m_ini, "[S]\r\n" + line + "\r\n"));
        QCOMPARE(read(m_ini, QStringLiteral("S"), QStringLiteral("k")), expected);
    }

    void resultIsCutToTheBuffer_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expected");
        // One place of the size is reserved, as for a terminating character: 2048 gives 2047
        // characters, and the full 3000 need a size of 3001.
        QTest::newRow("2048") << 2048 << 2047;
        QTest::newRow("fits") << 3001 << 3000;
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("0") << 0 << 0;
        // Sizes of 0 and below give an empty text, just like a size of 1.
        QTest::newRow("negative") << -5 << 0;
    }

    void resultIsCutToTheBuffer()
    {
        QFETCH(int, size);
        QFETCH(int, expected);
        QString value;
        for (int i = 0; i < 3000; ++i)
            value.append(QChar(u'a' + i % 26));
        QVERIFY(write(m_ini, QStringLiteral("S"), QStringLiteral("long"), value));
        QCOMPARE(read(m_ini, QStringLiteral("S"), QStringLiteral("long"), QString(), size), value.left(expected));
        // This key does not exist, so the long text comes back as the default and must be cut in
        // the same way.
        QCOMPARE(read(m_ini, QStringLiteral("S"), QStringLiteral("none"), value, size), value.left(expected));
    }

    void writeCreatesFileSectionAndKey()
    {
        QVERIFY(write(m_ini, QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
        QVERIFY(write(m_ini, QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2")));
        QVERIFY(write(m_ini, QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("3")));
        // Other case, same entry: the value of x is replaced, and both names keep the spelling
        // they were created with.
        QVERIFY(write(m_ini, QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("one")));
        // A new file gets CRLF line ends. A blank line separates a new section from the one before
        // it, while the first section starts at the top.
        QCOMPARE(readFile(m_ini), QByteArray("[A]\r\nx=one\r\ny=2\r\n\r\n[B]\r\nz=3\r\n"));
        QCOMPARE(read(m_ini, QStringLiteral("b"), QStringLiteral("Z")), QStringLiteral("3"));
        // Nothing but the file is left behind: no temporary or lock file.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("test.ini")});
    }

    void commentsAndUnknownLinesAreKept()
    {
        // Uses LF line ends, a header that is not closed and a last line without a line end, so
        // the writes below meet all three.
        const QByteArray before = "; head comment\n"
                                  "garbage line before sections\n"
                                  "[A]\n"
                                  "; about x\n"
                                  "x = 1   \n"
                                  "[broken\n"
                                  "\n"
                                  "; about B\n"
                                  "[B]\n"
                                  "z=3";
        STOP_ON_FAILURE(writeFile(m_ini, before));
        QVERIFY(write(m_ini, QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2")));
        QVERIFY(write(m_ini, QStringLiteral("B"), QStringLiteral("w"), QStringLiteral("4")));
        QVERIFY(write(m_ini, QStringLiteral("C"), QStringLiteral("v"), QStringLiteral("5")));
        // "[broken" opens no section, so y still goes into [A] behind it, and before the blank
        // line and comment that lead to [B]. "z=3" gets the line end it lacked before w follows.
        // New lines use LF like the rest of the file, and "x = 1   " keeps its blanks because
        // nothing wrote to it.
        QCOMPARE(readFile(m_ini), QByteArray("; head comment\n"
                                              "garbage line before sections\n"
                                              "[A]\n"
                                              "; about x\n"
                                              "x = 1   \n"
                                              "[broken\n"
                                              "y=2\n"
                                              "\n"
                                              "; about B\n"
                                              "[B]\n"
                                              "z=3\n"
                                              "w=4\n"
                                              "\n"
                                              "[C]\n"
                                              "v=5\n"));
    }

    void nullKeyRemovesEverySectionOfTheName()
    {
        STOP_ON_FAILURE(writeFile(m_ini, "[Keep]\r\nk=1\r\n\r\n[Del]\r\na=1\r\n; inside\r\nb=2\r\n\r\n; about Keep2\r\n"
                          "[Keep2]\r\nm=1\r\n[DEL]\r\nc=3\r\n"));
        // No key means the whole section. Unlike a read, which stops at the first match, this
        // takes both [Del] and [DEL], with their entries and the comment inside.
        QVERIFY(ProfileFile::writeString(m_ini, QStringLiteral("del"), std::nullopt, std::nullopt));
        // "; about Keep2" stands directly above the next header and stays with it. Of the two
        // blank lines around [Del], one remains.
        QCOMPARE(readFile(m_ini), QByteArray("[Keep]\r\nk=1\r\n\r\n; about Keep2\r\n[Keep2]\r\nm=1\r\n"));
        QCOMPARE(read(m_ini, QStringLiteral("Del"), QStringLiteral("a")), QStringLiteral("<default>"));
        // Removing what is not there leaves the file alone and creates none.
        QVERIFY(ProfileFile::writeString(m_ini, QStringLiteral("Del"), std::nullopt, std::nullopt));
        const QString none = m_dir->filePath(QStringLiteral("none.ini"));
        // Nothing to remove counts as success, even when the file does not exist.
        QVERIFY(ProfileFile::writeString(none, QStringLiteral("Del"), std::nullopt, std::nullopt));
        QVERIFY(!QFile::exists(none));
    }

    void nullValueRemovesTheKey()
    {
        STOP_ON_FAILURE(writeFile(m_ini, "[S]\r\na=1\r\nb=2\r\nA=3\r\n[T]\r\na=4\r\n"));
        // Both a=1 and A=3 must go. If just the first were removed, the next read would find the
        // second and the key would seem to have changed its value. [T] has an equal key and is not
        // touched.
        QVERIFY(ProfileFile::writeString(m_ini, QStringLiteral("s"), QStringLiteral("A"), std::nullopt));
        QCOMPARE(readFile(m_ini), QByteArray("[S]\r\nb=2\r\n[T]\r\na=4\r\n"));
    }

    void umlautsAreAnsiBytes()
    {
        QVERIFY(write(m_ini, QStringLiteral("Größe"), QStringLiteral("Maß"), QStringLiteral("Übel € ä")));
        // Each letter is one byte here. The literal is split after \xDF and \xDC because a hex
        // escape runs on as long as hex digits follow, and "e" and "b" are such digits.
        QCOMPARE(readFile(m_ini), QByteArray("[Gr\xF6\xDF""e]\r\nMa\xDF=\xDC""bel \x80 \xE4\r\n"));
        QCOMPARE(read(m_ini, QStringLiteral("GRÖßE"), QStringLiteral("MAß")), QStringLiteral("Übel € ä"));
        // A character outside the code page is written as "?".
        QVERIFY(write(m_ini, QStringLiteral("Größe"), QStringLiteral("Maß"), QStringLiteral("Ω")));
        // The write succeeds although the character is lost, so the caller gets no sign of the
        // replacement.
        QCOMPARE(read(m_ini, QStringLiteral("Größe"), QStringLiteral("Maß")), QStringLiteral("?"));
    }

    void utf8FileWithMarkStaysUtf8()
    {
        STOP_ON_FAILURE(writeFile(m_ini, "\xEF\xBB\xBF[Größe]\nΩ=ä\n"));
        // The mark at the start makes the file UTF-8. Matching without case also works for letters
        // outside the ANSI code page.
        QCOMPARE(read(m_ini, QStringLiteral("größe"), QStringLiteral("ω")), QStringLiteral("ä"));
        QVERIFY(write(m_ini, QStringLiteral("Größe"), QStringLiteral("Ü"), QStringLiteral("€")));
        // The mark stays in front, and the new entry is written as UTF-8 and not as ANSI bytes.
        QCOMPARE(readFile(m_ini), QByteArray("\xEF\xBB\xBF[Größe]\nΩ=ä\nÜ=€\n"));
    }

    void unsafeTextsAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Written as it is, the text after the line break would be read back as a section header
        // of its own.
        QTest::newRow("value with LF") << QStringLiteral("S") << QStringLiteral("k") << QStringLiteral("a\n[Evil]");
        QTest::newRow("value with CR") << QStringLiteral("S") << QStringLiteral("k") << QStringLiteral("a\rb");
        QTest::newRow("value with NUL") << QStringLiteral("S") << QStringLiteral("k") << QString(QStringLiteral("a") + QChar(0));
        // Stored as "k=x=v", this would be read back as key k with the value "x=v".
        QTest::newRow("key with =") << QStringLiteral("S") << QStringLiteral("k=x") << QStringLiteral("v");
        QTest::newRow("key as header") << QStringLiteral("S") << QStringLiteral("[T]") << QStringLiteral("v");
        QTest::newRow("key as comment") << QStringLiteral("S") << QStringLiteral(";k") << QStringLiteral("v");
        // Names are trimmed, so nothing is left of this one.
        QTest::newRow("empty key") << QStringLiteral("S") << QStringLiteral("  ") << QStringLiteral("v");
        // The text would close the header early, add an entry and open a second section.
        QTest::newRow("section with LF") << QStringLiteral("S]\nk=v\n[T") << QStringLiteral("k") << QStringLiteral("v");
    }

    void unsafeTextsAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        STOP_ON_FAILURE(writeFile(m_ini, "[S]\r\nk=old\r\n"));
        QVERIFY(!write(m_ini, section, key, value));
        // A refused write leaves the file as it was, byte for byte.
        QCOMPARE(readFile(m_ini), QByteArray("[S]\r\nk=old\r\n"));
    }

    void readOnlyFolderChangesNothing()
    {
        STOP_ON_FAILURE(writeFile(m_ini, "[S]\r\nk=old\r\n"));
        // Comes after the file is written, since creating it needs the permission taken away here.
        // The execute right stays, so the file can still be opened for the read below.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        // The name has to be this function's own, because the child process selects the test by
        // it.
        if (permissionsIgnored(m_dir->path()))
            return rerunUnprivileged("readOnlyFolderChangesNothing");
        // The file itself still has its write permission, yet the write must fail and report it.
        QVERIFY(!write(m_ini, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new")));
        QVERIFY(!write(m_dir->filePath(QStringLiteral("new.ini")), QStringLiteral("S"), QStringLiteral("k"),
                       QStringLiteral("v")));
        QCOMPARE(readFile(m_ini), QByteArray("[S]\r\nk=old\r\n"));
        QCOMPARE(read(m_ini, QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("old"));
        // Neither the refused new file nor a temporary one may show up in the folder.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("test.ini")});
    }

    void readOnlyFileIsNotReplaced()
    {
        STOP_ON_FAILURE(writeFile(m_ini, "[S]\r\nk=old\r\n"));
        // The folder stays writable, so a new file could still be put in the old one's place. The
        // file's own permission has to prevent that.
        QVERIFY(QFile::setPermissions(m_ini, QFile::ReadOwner));
        QFile probe(m_ini);
        // ReadWrite does not empty the file when the open succeeds, so trying it costs no content.
        if (probe.open(QIODevice::ReadWrite))
            return rerunUnprivileged("readOnlyFileIsNotReplaced");
        QVERIFY(!write(m_ini, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new")));
        QCOMPARE(readFile(m_ini), QByteArray("[S]\r\nk=old\r\n"));
    }
};

// Creates the QCoreApplication that rerunUnprivileged() relies on for the program's path, and
// needs no display.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
