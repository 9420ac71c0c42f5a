/*
 * Checks IniFile in two ways: as an object that is loaded, changed and saved, and through the
 * static modify(), which hands a lambda the content to change. init() gives each test a new
 * temporary folder, so m_path names no file until the test creates one.
 */
#include "IniFile.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

// The one reader and writer of the system's own INI files (SMS.ini, ClassRegistry.ini).
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the old object also deletes its folder with the files in it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("test.ini"));
    }

    void roundTripKeepsOrderAndOtherSections()
    {
        STOP_ON_FAILURE(writeFile(m_path, "; comment\r\n[B]\r\nx=1\r\n\r\n[a]\r\nKey = value \r\n"));
        IniFile ini;
        QVERIFY(ini.load(m_path));
        QCOMPARE(ini.damagedLine(), 0);
        QCOMPARE(ini.sections(), (QStringList{QStringLiteral("B"), QStringLiteral("a")}));
        // Section and key are found without regard to case, and the blanks around the value are
        // gone.
        QCOMPARE(ini.value(QStringLiteral("A"), QStringLiteral("key")), QStringLiteral("value"));
        ini.setValue(QStringLiteral("a"), QStringLiteral("New"), QStringLiteral("two\r\nlines"));
        ini.setHeaderComment(QStringLiteral("made by the test"));
        QVERIFY(ini.save(m_path));
        // The file is written anew from the parsed content: line ends become LF, the header
        // comment replaces the old comment, and "Key = value " loses its blanks. The CR and LF
        // inside the new value turn into two blanks, so it stays on one line.
        QCOMPARE(readFile(m_path), QByteArray("; made by the test\n\n[B]\nx=1\n\n[a]\nKey=value\nNew=two  lines\n"));
    }

    void damagedLineIsReported()
    {
        STOP_ON_FAILURE(writeFile(m_path, "[S]\nok=1\nno pair here\n=x\n"));
        IniFile ini;
        QVERIFY(ini.load(m_path));
        QCOMPARE(ini.damagedLine(), 3);
        QCOMPARE(ini.value(QStringLiteral("S"), QStringLiteral("ok")), QStringLiteral("1"));
    }

    void setSectionReplacesTheWholeSection()
    {
        IniFile ini;
        ini.setValue(QStringLiteral("S"), QStringLiteral("old"), QStringLiteral("1"));
        ini.setSection(QStringLiteral("s"), {{QStringLiteral("new"), QStringLiteral("2")}});
        QCOMPARE(ini.keys(QStringLiteral("S")), QStringList{QStringLiteral("new")});
        QVERIFY(ini.removeSection(QStringLiteral("S")));
        // The section is already gone, so the second removal reports false.
        QVERIFY(!ini.removeSection(QStringLiteral("S")));
        QVERIFY(ini.isEmpty());
    }

    // Writers at the same time take turns: no entry is lost.
    void concurrentModificationsLoseNothing()
    {
        constexpr int writers = 4;
        std::vector<std::thread> threads;
        // Counted by several threads at once, hence atomic, and compared after all of them have
        // ended.
        std::atomic<int> failures{0};
        for (int i = 0; i < writers; ++i) {
            // i is captured by value because the loop changes it while the threads run. Each
            // thread adds a key of its own to the same section, so an overwritten change would
            // leave fewer than four keys.
            threads.emplace_back([this, i, &failures] {
                const bool ok = IniFile::modify(m_path, [i](IniFile &ini) {
                    ini.setValue(QStringLiteral("S"), QString::number(i), QStringLiteral("x"));
                    return true;
                });
                if (!ok)
                    ++failures;
            });
        }
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
        // A new object reads the result back from disk.
        IniFile ini;
        QVERIFY(ini.load(m_path));
        QCOMPARE(ini.keys(QStringLiteral("S")).size(), writers);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
