/*
 * Exercises clsProfileINI on a real INI file in a temporary folder that is made anew for each
 * test. Tests either store raw bytes and read them through the class, or write through the class
 * and compare the file's bytes or an entry fetched straight from ProfileFile, so matching mistakes
 * in reading and writing cannot hide each other. init() and cleanup() bracket each run and set and
 * restore the state shared by the whole process: program folder, error record and default locale.
 * A function ending in _data fills a table, and its namesake runs once per row. Tests that care
 * about dialogs create a ModalRecorder before the call.
 */
#include "TestFiles.h"
#include "ErrPtnr.h"
#include "ModalRecorder.h"
#include "ProfileFile.h"
#include "ProgramFolder.h"
#include "clsProfileINI.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

} // namespace

class TestProfileIni : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can replace it. Destroying the object deletes the folder with
    // the files a test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the INI file inside m_dir. init() only forms the name; the file does not exist until
    // a test or the class writes it.
    QString m_ini;

    // Reads an entry without going through the class under test. The default "<missing>" tells an
    // absent entry from an empty one, and the limit of 4096 leaves room for the 2100 characters of
    // the longest value stored here.
    QString entry(const QString &section, const QString &key)
    {
        return ProfileFile::readString(m_ini, section, key, QStringLiteral("<missing>"), 4096);
    }

private slots:
    // Runs before each test function and again before each data row, so no row sees the file of
    // the one before.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_ini = m_dir->filePath(QStringLiteral("alarm.ini"));
        // Needs the folder made above; from here on the program folder is the temporary one.
        ProgramFolder::overrideForTesting(m_dir->path());
        ErrPtnr::resetForTesting();
        // Dates are written with the default locale's separator. Fixing the locale keeps the
        // expected texts the same on a machine set to another language.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The folder override is lifted before m_dir is destroyed, so the program folder does not name
    // a deleted path.
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        ErrPtnr::resetForTesting();
        ProgramFolder::overrideForTesting(QString());
        m_dir.reset();
    }

    void longEntryIsCutTo2047Characters()
    {
        clsProfileINI ini;
        // 53 characters over the limit, so a cut is noticed.
        const QString value(2100, u'x');
        ini.WriteProfileText(m_ini, QStringLiteral("S"), QStringLiteral("long"), value);
        // The file holds the full text: writing does not shorten it, the cut to 2047 comes from
        // GetProfileText.
        QCOMPARE(entry(QStringLiteral("S"), QStringLiteral("long")), value);
        QCOMPARE(ini.GetProfileText(m_ini, QStringLiteral("S"), QStringLiteral("long"), QString()), value.left(2047));
    }

    // Each row gives the bytes after "k=", the text read from them and the number read from them.
    // The number comes from the leading part that can be read as one; trailing letters end it and
    // do not cause an error.
    void textAndNumber_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        // Neither the quotes nor the blanks inside them survive in the text.
        QTest::newRow("blanks") << QByteArray("\" 12 \"") << QStringLiteral("12") << 12.0;
        QTest::newRow("digits and letters") << QByteArray("42abc") << QStringLiteral("42abc") << 42.0;
        QTest::newRow("letters") << QByteArray("abc") << QStringLiteral("abc") << 0.0;
        // The exponent counts: -1.5e2 is -150, and reading stops at the x.
        QTest::newRow("negative decimal") << QByteArray("-1.5e2x") << QStringLiteral("-1.5e2x") << -150.0;
        // The text keeps the inner blank, but the number skips it and joins the digits to 12.
        QTest::newRow("inner blanks") << QByteArray("1 2") << QStringLiteral("1 2") << 12.0;
        // Trimming takes blanks only. The tab stays in the text, yet does not stop the number.
        QTest::newRow("tab stays") << QByteArray("\"\t7\"") << QStringLiteral("\t7") << 7.0;
        // An entry that exists but is empty does not fall back on the default: the test passes "d"
        // and 99, and neither comes back.
        QTest::newRow("empty") << QByteArray("") << QString() << 0.0;
    }

    void textAndNumber()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QFETCH(double, number);
        STOP_ON_FAILURE(writeFile(m_ini, "[S]\r\nk=" + stored + "\r\n"));
        clsProfileINI ini;
        // Stored as [S] and k but asked for as s and K, so the lookup must ignore case in both
        // names.
        QCOMPARE(ini.GetProfileText(m_ini, QStringLiteral("s"), QStringLiteral("K"), QStringLiteral("d")), text);
        const QVariant value = ini.GetProfileNumber(m_ini, QStringLiteral("S"), QStringLiteral("k"), 99);
        QCOMPARE(value.typeId(), int(QMetaType::Double));
        QCOMPARE(value.toDouble(), number);
    }

    void numberDefaults_data()
    {
        QTest::addColumn<QVariant>("def");
        QTest::addColumn<double>("expected");
        QTest::newRow("integer") << QVariant(-7) << -7.0;
        QTest::newRow("double") << QVariant(1.25) << 1.25;
        // A default given as text is read like a stored entry: the blank is skipped and the x ends
        // the number, which leaves 3.
        QTest::newRow("text") << QVariant(QStringLiteral(" 3x")) << 3.0;
        QTest::newRow("empty") << QVariant() << 0.0;
        // A null value that still has the type QString, unlike the untyped empty QVariant in the
        // row above.
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << 0.0;
    }

    // No file exists at the first two reads, so what comes back is the converted default. The
    // third read takes the same value from the file.
    void numberDefaults()
    {
        QFETCH(QVariant, def);
        QFETCH(double, expected);
        clsProfileINI ini;
        QCOMPARE(ini.GetProfileNumber(m_ini, QStringLiteral("S"), QStringLiteral("none"), def).toDouble(), expected);
        // The decimal point does not follow the locale, so numbers read back everywhere.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(ini.GetProfileNumber(m_ini, QStringLiteral("S"), QStringLiteral("none"), def).toDouble(), expected);
        // Written while the German locale is active: 1.25 has to be stored so that it reads back
        // as 1.25 and not as 1.
        ini.WriteProfileText(m_ini, QStringLiteral("S"), QStringLiteral("n"), def);
        QCOMPARE(ini.GetProfileNumber(m_ini, QStringLiteral("S"), QStringLiteral("n"), 0).toDouble(), expected);
    }

    // Compares two views of one entry. GetSwitchEntry negates the stored number, so 1 gives -1 and
    // 2 gives -2, while GetProfileSwitch reduces the outcome to -1 (on) or 0 (off).
    void switches_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint16>("def");
        QTest::addColumn<qint16>("expected");
        QTest::addColumn<qint16>("entry");
        QTest::newRow("1") << QByteArray("k=1") << qint16(0) << qint16(-1) << qint16(-1);
        QTest::newRow("-1") << QByteArray("k=-1") << qint16(0) << qint16(-1) << qint16(1);
        QTest::newRow("2") << QByteArray("k=2") << qint16(0) << qint16(-1) << qint16(-2);
        QTest::newRow("0") << QByteArray("k=0") << qint16(-1) << qint16(0) << qint16(0);
        QTest::newRow("abc") << QByteArray("k=abc") << qint16(-1) << qint16(0) << qint16(0);
        // -99999 does not fit into 16 bits and is held at the lower limit -32768. Wrapping round
        // would give 31073 instead.
        QTest::newRow("huge") << QByteArray("k=99999") << qint16(0) << qint16(-1) << qint16(-32768);
        // Not zero in the file, but 0 as a 16-bit integer, and therefore off.
        QTest::newRow("half") << QByteArray("k=0.5") << qint16(-1) << qint16(0) << qint16(0);
        QTest::newRow("missing, True") << QByteArray("other=0") << qint16(-1) << qint16(-1) << qint16(-1);
        // The default is not negated: 5 stays 5 in GetSwitchEntry and counts as on in
        // GetProfileSwitch.
        QTest::newRow("missing, 5") << QByteArray("other=0") << qint16(5) << qint16(-1) << qint16(5);
        QTest::newRow("missing, False") << QByteArray("other=0") << qint16(0) << qint16(0) << qint16(0);
        // For switches an empty or blank entry counts as missing and yields the default, whereas
        // GetProfileNumber turns an empty entry into 0.
        QTest::newRow("empty, True") << QByteArray("k=") << qint16(-1) << qint16(-1) << qint16(-1);
        QTest::newRow("blank, False") << QByteArray("k=  ") << qint16(0) << qint16(0) << qint16(0);
    }

    void switches()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint16, def);
        QFETCH(qint16, expected);
        // Hides the helper entry() inside this function.
        QFETCH(qint16, entry);
        STOP_ON_FAILURE(writeFile(m_ini, "[S]\r\n" + file + "\r\n"));
        clsProfileINI ini;
        QCOMPARE(ini.GetProfileSwitch(m_ini, QStringLiteral("S"), QStringLiteral("k"), def), expected);
        QCOMPARE(ini.GetSwitchEntry(m_ini, QStringLiteral("S"), QStringLiteral("k"), def), entry);
    }

    void writesSwitchesAndNumbers()
    {
        clsProfileINI ini;
        // On is -1 in the program but 1 in the file; GetProfileSwitch below turns it back.
        ini.WriteProfileSwitch(m_ini, QStringLiteral("S"), QStringLiteral("on"), -1);
        ini.WriteProfileSwitch(m_ini, QStringLiteral("S"), QStringLiteral("off"), 0);
        ini.WriteProfileNumber(m_ini, QStringLiteral("S"), QStringLiteral("n"), -7);
        ini.WriteProfileNumber(m_ini, QStringLiteral("S"), QStringLiteral("m"), 42);
        // A bool passed as text is stored as the word True, not as 1 or -1.
        ini.WriteProfileText(m_ini, QStringLiteral("S"), QStringLiteral("b"), true);
        // Comparing bytes also fixes the section header, the CRLF line ends and the order of
        // entries, which is the order of writing.
        QCOMPARE(readFile(m_ini), QByteArray("[S]\r\non=1\r\noff=0\r\nn=-7\r\nm=42\r\nb=True\r\n"));
        // Each default is the opposite of the expected value, so an entry that was not found would
        // show.
        QCOMPARE(ini.GetProfileSwitch(m_ini, QStringLiteral("S"), QStringLiteral("on"), 0), qint16(-1));
        QCOMPARE(ini.GetProfileSwitch(m_ini, QStringLiteral("S"), QStringLiteral("off"), -1), qint16(0));
        QCOMPARE(ini.GetProfileNumber(m_ini, QStringLiteral("S"), QStringLiteral("n"), 0).toDouble(), -7.0);
    }

    // "written" is the entry after WriteProfileDate, "fromDefault" is what GetProfileDate makes of
    // the same value when the entry is missing. The pattern is month, day, year in both locales;
    // only the separator changes. Day numbers count from 30 December 1899, which makes 45356 the
    // 5th of March 2024.
    void dates_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("fromDefault");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("date") << us << QVariant(QDate(2024, 3, 5)) << QStringLiteral("03/05/2024")
                              << QStringLiteral("03/05/2024");
        // The time of day is dropped.
        QTest::newRow("date-time") << us << QVariant(QDateTime(QDate(2024, 12, 31), QTime(13, 5)))
                                   << QStringLiteral("12/31/2024") << QStringLiteral("12/31/2024");
        QTest::newRow("ISO text") << us << QVariant(QStringLiteral("2024-03-05")) << QStringLiteral("03/05/2024")
                                  << QStringLiteral("03/05/2024");
        QTest::newRow("US text") << us << QVariant(QStringLiteral("3/5/24")) << QStringLiteral("03/05/2024")
                                 << QStringLiteral("03/05/2024");
        // A number is a day count when written as a date, but as a default it is a text.
        QTest::newRow("day number") << us << QVariant(45356) << QStringLiteral("03/05/2024") << QStringLiteral("45356");
        // Text that is no date passes through unchanged.
        QTest::newRow("no date") << us << QVariant(QStringLiteral("bald")) << QStringLiteral("bald")
                                 << QStringLiteral("bald");
        QTest::newRow("German date") << de << QVariant(QDate(2024, 3, 5)) << QStringLiteral("03.05.2024")
                                     << QStringLiteral("03.05.2024");
        // 25 cannot be a month, so the text is read day first and written month first.
        QTest::newRow("German text") << de << QVariant(QStringLiteral("25.03.2024")) << QStringLiteral("03.25.2024")
                                     << QStringLiteral("03.25.2024");
        // The written pattern wins over the locale's day-first order, so a date never flips.
        QTest::newRow("German written") << de << QVariant(QStringLiteral("03.05.2024")) << QStringLiteral("03.05.2024")
                                        << QStringLiteral("03.05.2024");
    }

    void dates()
    {
        QFETCH(QLocale, locale);
        QFETCH(QVariant, value);
        QFETCH(QString, written);
        QFETCH(QString, fromDefault);
        // Has to come before the calls, since the class works with the default locale. cleanup()
        // resets it.
        QLocale::setDefault(locale);
        clsProfileINI ini;
        ini.WriteProfileDate(m_ini, QStringLiteral("D"), QStringLiteral("d"), value);
        QCOMPARE(entry(QStringLiteral("D"), QStringLiteral("d")), written);
        // What was written reads back unchanged, and so does the default.
        const QVariant read = ini.GetProfileDate(m_ini, QStringLiteral("D"), QStringLiteral("d"), QVariant());
        // Dates come back as text, not as QDate.
        QCOMPARE(read.typeId(), int(QMetaType::QString));
        QCOMPARE(read.toString(), written);
        QCOMPARE(ini.GetProfileDate(m_ini, QStringLiteral("D"), QStringLiteral("none"), value).toString(), fromDefault);
    }

    // An empty file name stands for the object's default profile in the GetProfile and
    // WriteProfile members. DefaultProfile() reads that name, and DefaultProfile(name) sets it.
    void defaultProfile()
    {
        clsProfileINI ini;
        QCOMPARE(ini.DefaultProfile(), QString());
        ini.DefaultProfile(m_ini);
        QCOMPARE(ini.DefaultProfile(), m_ini);
        ini.WriteProfileText(QString(), QStringLiteral("S"), QStringLiteral("t"), QStringLiteral("Text"));
        ini.WriteProfileNumber(QString(), QStringLiteral("S"), QStringLiteral("n"), 3);
        ini.WriteProfileSwitch(QString(), QStringLiteral("S"), QStringLiteral("w"), -1);
        ini.WriteProfileDate(QString(), QStringLiteral("S"), QStringLiteral("d"), QDate(2024, 1, 2));
        QCOMPARE(readFile(m_ini), QByteArray("[S]\r\nt=Text\r\nn=3\r\nw=1\r\nd=01/02/2024\r\n"));
        QCOMPARE(ini.GetProfileText(QString(), QStringLiteral("S"), QStringLiteral("t"), QString()), QStringLiteral("Text"));
        QCOMPARE(ini.GetProfileNumber(QString(), QStringLiteral("S"), QStringLiteral("n"), 0).toDouble(), 3.0);
        QCOMPARE(ini.GetProfileSwitch(QString(), QStringLiteral("S"), QStringLiteral("w"), 0), qint16(-1));
        QCOMPARE(ini.GetProfileDate(QString(), QStringLiteral("S"), QStringLiteral("d"), QVariant()).toString(),
                 QStringLiteral("01/02/2024"));
        // The primitives and the list members use the name as given.
        QCOMPARE(ini.GetStringEntry(QString(), QStringLiteral("S"), QStringLiteral("t"), QStringLiteral(" d ")),
                 QStringLiteral("d"));
        // With an empty name neither this nor ClearEntriesList may reach m_ini. The check below
        // would find "changed" or "<missing>" if one of them used the default profile.
        ini.WriteStringEntry(QString(), QStringLiteral("S"), QStringLiteral("t"), QStringLiteral("changed"));
        ini.ClearEntriesList(QString(), QStringLiteral("S"));
        QCOMPARE(entry(QStringLiteral("S"), QStringLiteral("t")), QStringLiteral("Text"));
    }

    // Items are stored under their position, counted from 1. Clearing drops the old section, so
    // the new one stands at the end of the file under the name as given, [l]. Without clearing,
    // [L] keeps its place and spelling, 1 is overwritten, 4 and x stay, and 2 and 3 are added
    // behind them.
    void setEntriesList_data()
    {
        QTest::addColumn<QVariant>("clear");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("True") << QVariant(true) << QByteArray("[Other]\r\nx=1\r\n\r\n[l]\r\n1=eins\r\n2=zwei\r\n3=drei\r\n");
        QTest::newRow("-1") << QVariant(-1) << QByteArray("[Other]\r\nx=1\r\n\r\n[l]\r\n1=eins\r\n2=zwei\r\n3=drei\r\n");
        QTest::newRow("False") << QVariant(false)
                               << QByteArray("[L]\r\n1=eins\r\n4=alt\r\nx=alt\r\n2=zwei\r\n3=drei\r\n\r\n[Other]\r\nx=1\r\n");
        // A null value counts as False, so nothing is cleared.
        QTest::newRow("Null") << QVariant(QMetaType(QMetaType::Bool))
                              << QByteArray("[L]\r\n1=eins\r\n4=alt\r\nx=alt\r\n2=zwei\r\n3=drei\r\n\r\n[Other]\r\nx=1\r\n");
    }

    void setEntriesList()
    {
        QFETCH(QVariant, clear);
        QFETCH(QByteArray, expected);
        const QStringList items{QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")};
        QComboBox combo;
        combo.addItems(items);
        QListWidget list;
        list.addItems(items);
        for (QWidget *control : {static_cast<QWidget *>(&combo), static_cast<QWidget *>(&list)}) {
            // Rewritten for each control, because the round before has changed the file.
            STOP_ON_FAILURE(writeFile(m_ini, "[L]\r\n1=alt\r\n4=alt\r\nx=alt\r\n\r\n[Other]\r\nx=1\r\n"));
            clsProfileINI ini;
            ModalRecorder modal;
            ini.SetEntriesList(m_ini, QStringLiteral("l"), control, clear);
            QVERIFY(modal.requests().isEmpty());
            QCOMPARE(readFile(m_ini), expected);
        }
    }

    // Something other than a list, or no control, leads to one error dialog per call, which the
    // recorder answers.
    void setEntriesListWithoutAListIsTrapped()
    {
        ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));
        clsProfileINI ini;
        QWidget notAList;
        ini.SetEntriesList(m_ini, QStringLiteral("L"), &notAList, true);
        ini.SetEntriesList(m_ini, QStringLiteral("L"), nullptr, false);
        QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 2);
        // The first call asks for clearing, yet no file was made: the failure comes before
        // anything is written.
        QVERIFY(!QFile::exists(m_ini));
    }

    void unsupportedMembersShowTheirMessage_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("message");
        QTest::newRow("by key") << true << QStringLiteral("Cannot get Text by a key from profiles!");
        QTest::newRow("identifier") << false << QStringLiteral("Cannot get identifiers from profiles!");
    }

    void unsupportedMembersShowTheirMessage()
    {
        QFETCH(bool, byKey);
        QFETCH(QString, message);
        ModalRecorder modal;
        clsProfileINI ini;
        // Both calls return "0"; the default "d" is not used.
        const QString result = byKey ? ini.GetProfileTextByKey(1, 2, QStringLiteral("d"))
                                     : ini.GetProfileIdentifier(m_ini, QStringLiteral("S"), QStringLiteral("k"), 3,
                                                                QStringLiteral(","));
        QCOMPARE(result, QStringLiteral("0"));
        const auto boxes = modal.of(ModalRequest::Kind::MessageBox);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, message);
        // The style is a set of bits, so only the Critical bit is tested.
        QVERIFY(boxes.first().style & MsgBoxStyle::Critical);
    }

    void entryIsRecordedWithItsParameters()
    {
        clsProfileINI ini;
        // Called only for the record it leaves. The value does not matter, and the record is still
        // readable after the call has returned.
        ini.GetProfileSwitch(m_ini, QStringLiteral("Sec"), QStringLiteral("Key"), -1);
        const QStringList lines = ErrPtnr::callStackLines();
        const QString entryText = QStringLiteral(
            "[clsProfileINI] Public Function GetProfileSwitch(ByVal aProfile As String, ByVal aSection As String, "
            "ByVal anEntry As String, aDefault As Integer) As Integer");
        // Only the end of the line is compared, so text in front of the bracketed class name is
        // allowed.
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.endsWith(entryText); }));
        QVERIFY(lines.contains(QStringLiteral("\taDefault:\t-1")));
        QVERIFY(lines.contains(QStringLiteral("\taSection:\tSec")));
        QVERIFY(lines.contains(QStringLiteral("\tanEntry:\tKey")));
    }

    void badPathsAreQuiet_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        QTest::newRow("no folder") << QStringLiteral("no/such/folder/x.ini");
        QTest::newRow("a folder") << QStringLiteral(".");
        // file.txt is an ordinary file, so nothing can be created beneath it.
        QTest::newRow("below a file") << QStringLiteral("file.txt/x.ini");
    }

    void badPathsAreQuiet()
    {
        QFETCH(QString, path);
        STOP_ON_FAILURE(writeFile(m_dir->filePath(QStringLiteral("file.txt")), "[S]\r\nk=1\r\n"));
        // An empty name must stay empty; filePath() would turn it into the folder, which is
        // another row.
        const QString full = path.isEmpty() ? path : m_dir->filePath(path);
        ModalRecorder modal;
        clsProfileINI ini;
        ini.WriteProfileText(full, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        ini.ClearEntriesList(full, QStringLiteral("S"));
        QCOMPARE(ini.GetProfileText(full, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        QCOMPARE(ini.GetProfileSwitch(full, QStringLiteral("S"), QStringLiteral("k"), -1), qint16(-1));
        QVERIFY(modal.requests().isEmpty());
        // file.txt has an entry with the same section and key. It must keep its 1, and the reads
        // above must return the default instead of that 1.
        QCOMPARE(readFile(m_dir->filePath(QStringLiteral("file.txt"))), QByteArray("[S]\r\nk=1\r\n"));
    }

    void umlautsRoundTrip()
    {
        clsProfileINI ini;
        ini.WriteProfileText(m_ini, QStringLiteral("Einsätze"), QStringLiteral("Schlüssel"), QStringLiteral("Größe äöü ÄÖÜ ß"));
        // One byte per character, as in Latin-1: ä is E4 and ß is DF. The literal is split after
        // \xDF because the following e is a hexadecimal digit and would be taken into the escape.
        QCOMPARE(readFile(m_ini), QByteArray("[Eins\xE4tze]\r\nSchl\xFCssel=Gr\xF6\xDF""e \xE4\xF6\xFC \xC4\xD6\xDC \xDF\r\n"));
        // Ignoring case also covers umlauts: Ä finds ä and Ü finds ü.
        QCOMPARE(ini.GetProfileText(m_ini, QStringLiteral("EINSÄTZE"), QStringLiteral("schlÜssel"), QString()),
                 QStringLiteral("Größe äöü ÄÖÜ ß"));
    }
};

QTEST_MAIN(TestProfileIni)
#include "tst_profileini.moc"
