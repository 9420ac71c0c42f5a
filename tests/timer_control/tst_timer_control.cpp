/*
 * Tests the timer control on three levels: its timing on a clock the test moves, its stored
 * properties and class registry, and the built library reached through its exported functions and
 * through the host class. The timing tests share Rig, which puts an OvTimer on a
 * ManualIntervalTimer and notes the clock at every event, so an hour passes without waiting. Tests
 * that create controls through the registry first point ProgramFolder at a folder; that setting is
 * shared state and cleanup resets it. The two tests at the end run on real time and need the event
 * loop.
 */
#include "ErrorNumberOf.h"
#include "ClassRegistry.h"
#include "ComHost.h"
#include "ComTypes.h"
#include "ManualIntervalTimer.h"
#include "OvTimer.h"
#include "OvTimerInterface.h"
#include "PreciseIntervalTimer.h"
#include "ProgramFolder.h"
#include "PropertyBag.h"
#include "RegistryFile.h"
#include "RuntimeError.h"
#include "TimerControl.h"

#include <QFile>
#include <QLibrary>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Takes seconds and returns milliseconds, so ms({60, 61}) is {60000, 61000}; the expected lists
// stay readable next to the Seconds values.
QList<qint64> ms(std::initializer_list<qint64> seconds)
{
    QList<qint64> result;
    for (qint64 s : seconds)
        result.append(s * 1000);
    return result;
}

// A control on a clock the test moves; records the clock at every OnTimer.
struct Rig
{
    Rig()
    {
        auto manual = std::make_unique<ManualIntervalTimer>();
        // The plain pointer has to be taken before the move; afterwards the control owns the
        // timer, and timer1 is valid only as long as the control lives.
        timer1 = manual.get();
        control = std::make_unique<OvTimer>(std::move(manual));
        // The manual clock stands at the tick's due time while the handler runs. One
        // advanceTo(310000) with a period of 150 s therefore records 150000 and 300000, not 310000
        // twice.
        control->setTimerHandler([this] { events.append(timer1->now()); });
    }
    // The handler holds this Rig's address, so the object must stay where it was built; declaring
    // the copies deleted also rules out moves.
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    ManualIntervalTimer *timer1;
    std::unique_ptr<OvTimer> control;
    QList<qint64> events;
};

}

class TestTimerControl : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after each test function and data row, failed ones included, so a temporary
    // program folder does not reach the next test.
    void cleanup() { ProgramFolder::overrideForTesting(QString()); }

    void periodTable_data();
    void periodTable();
    void intervalTurnsToRestAndBack();
    void wholeMinutesKeepTheInterval();
    void sameValueRestartsThePeriod_data();
    void sameValueRestartsThePeriod();
    void enabledOffOnKeepsTheMinuteCount();
    void assignmentOrderDoesNotMatter_data();
    void assignmentOrderDoesNotMatter();
    void negativeSecondsAreRefused_data();
    void negativeSecondsAreRefused();
    void handlerMayDestroyTheControl();
    void propertyChangesAreReported();

    void initPropertiesDoesNotArm();
    void propertyBagRoundTrip();
    void propertyBagRead_data();
    void propertyBagRead();
    void propertyBagBadValues_data();
    void propertyBagBadValues();
    void writeAlwaysWritesBothKeys();

    void constituentTimerIsPrecise();
    void registryFileIsStrictAndCaseInsensitive();
    void entryPoints();
    void threeInstancesFromTheProgramFolder();
    void negativeSecondsThroughTheHost();
};

void TestTimerControl::periodTable_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("horizon");
    QTest::addColumn<QList<qint64>>("ticks");
    QTest::addColumn<QList<qint64>>("events");

    // Zero seconds means no ticks at all, even though the control is enabled; the horizon is a
    // full hour.
    QTest::newRow("0") << 0 << qint64(3600000) << QList<qint64>() << QList<qint64>();
    // Up to a minute one stretch covers the whole period, so every tick is an event. The horizon
    // lies half a second past the third one: for 7 s it is 21500, after ticks at 7, 14 and 21 s.
    for (int s = 1; s <= 60; ++s) {
        const QList<qint64> every = ms({s, 2 * s, 3 * s});
        QTest::addRow("%d", s) << s << qint64(3 * s * 1000 + 500) << every << every;
    }
    // 61 s is one full minute and a rest of 1 s: the tick at 60 only counts the minute, the one at
    // 61 raises the event, and the next period gives 121 and 122.
    QTest::newRow("61") << 61 << qint64(125000) << ms({60, 61, 121, 122}) << ms({61, 122});
    // With no rest, the second minute tick is itself the event.
    QTest::newRow("120") << 120 << qint64(250000) << ms({60, 120, 180, 240}) << ms({120, 240});
    // Two minutes and a rest of 30 s make three ticks for each event.
    QTest::newRow("150") << 150 << qint64(310000) << ms({60, 120, 150, 210, 270, 300}) << ms({150, 300});
    // An hour takes sixty minute ticks, so the 120 ticks within the horizon bring two events.
    QList<qint64> hourTicks;
    for (qint64 m = 1; m <= 120; ++m)
        hourTicks.append(m * 60000);
    QTest::newRow("3600") << 3600 << qint64(7250000) << hourTicks << ms({3600, 7200});
}

void TestTimerControl::periodTable()
{
    QFETCH(int, seconds);
    QFETCH(qint64, horizon);
    QFETCH(QList<qint64>, ticks);
    QFETCH(QList<qint64>, events);

    Rig rig;
    rig.control->setSeconds(seconds);
    rig.control->setEnabled(true);
    rig.timer1->advanceTo(horizon);

    QCOMPARE(rig.timer1->tickTimes(), ticks);
    QCOMPARE(rig.events, events);
    // However long the period, the constituent timer is never set to more than a minute.
    QVERIFY(rig.timer1->interval() <= 60000);
}

void TestTimerControl::intervalTurnsToRestAndBack()
{
    Rig rig;
    rig.control->setSeconds(61);
    rig.control->setEnabled(true);
    // 61 s is split into one whole minute and 1000 ms; the minute stretch runs first.
    QCOMPARE(rig.timer1->interval(), 60000);
    QCOMPARE(rig.control->minutes(), 1);
    QCOMPARE(rig.control->restMs(), 1000);

    // The tick at 60 s brings the count up to minutes(), which switches the timer to the rest
    // without raising an event.
    rig.timer1->advanceTo(60000);
    QCOMPARE(rig.control->minuteCount(), 1);
    QCOMPARE(rig.timer1->interval(), 1000);
    QVERIFY(rig.events.isEmpty());

    // The rest tick ends the period: the event comes, the count returns to 0 and the interval to a
    // full minute.
    rig.timer1->advanceTo(61000);
    QCOMPARE(rig.events, ms({61}));
    QCOMPARE(rig.control->minuteCount(), 0);
    QCOMPARE(rig.timer1->interval(), 60000);

    // The second period began at 61 s, so its minute ends at 121 s and the rest follows again.
    rig.timer1->advanceTo(121000);
    QCOMPARE(rig.timer1->interval(), 1000);
}

// 120 s leaves a rest of 0 ms, which must not be set as an interval. Stepping minute by minute
// over three periods checks that after every tick.
void TestTimerControl::wholeMinutesKeepTheInterval()
{
    Rig rig;
    rig.control->setSeconds(120);
    rig.control->setEnabled(true);
    for (qint64 t = 60000; t <= 360000; t += 60000) {
        rig.timer1->advanceTo(t);
        QCOMPARE(rig.timer1->interval(), 60000);
    }
    QCOMPARE(rig.events, ms({120, 240, 360}));
}

void TestTimerControl::sameValueRestartsThePeriod_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("setAgainAt");

    // The moments cover each state the control can be interrupted in: the single stretch of a
    // short period, the rest (60.5 s is half way through the last second of 61) and a later full
    // minute, where 100 s is 40 s into the second one.
    QTest::newRow("30 s, again at 20 s") << 30 << qint64(20000);
    QTest::newRow("61 s, again in the rest") << 61 << qint64(60500);
    QTest::newRow("150 s, again in the rest") << 150 << qint64(130000);
    QTest::newRow("150 s, again in minute two") << 150 << qint64(100000);
}

void TestTimerControl::sameValueRestartsThePeriod()
{
    QFETCH(int, seconds);
    QFETCH(qint64, setAgainAt);

    Rig rig;
    rig.control->setSeconds(seconds);
    rig.control->setEnabled(true);
    rig.timer1->advanceTo(setAgainAt);
    rig.control->setSeconds(seconds);
    // Setting the value already held discards the minutes counted so far; in the rows of 150 s the
    // count was above 0 just before.
    QCOMPARE(rig.control->minuteCount(), 0);

    // A whole period runs from the second assignment. For 150 s set again at 130 s, nothing may
    // come up to 279999 and exactly one event at 280000; the original event at 150 s must not
    // appear.
    const qint64 next = setAgainAt + seconds * 1000;
    rig.timer1->advanceTo(next - 1);
    QVERIFY(rig.events.isEmpty());
    rig.timer1->advanceTo(next);
    QCOMPARE(rig.events, QList<qint64>({next}));
}

void TestTimerControl::enabledOffOnKeepsTheMinuteCount()
{
    Rig rig;
    rig.control->setSeconds(150);
    rig.control->setEnabled(true);
    // 70 s is one counted minute and 10 s of the second; the count survives switching off, those
    // 10 s do not.
    rig.timer1->advanceTo(70000);
    QCOMPARE(rig.control->minuteCount(), 1);

    rig.control->setEnabled(false);
    rig.timer1->advanceTo(1000000);
    // The clock runs on for 930 s while the control is off, and the only tick is still the one
    // from before.
    QCOMPARE(rig.timer1->tickTimes(), ms({60}));
    QCOMPARE(rig.control->minuteCount(), 1);
    QCOMPARE(rig.timer1->interval(), 60000);

    // The period goes on from the count reached; the current stretch starts anew.
    rig.control->setEnabled(true);
    // Enabled again at 1000 s with one minute counted: the second minute ends at 1060 and the 30 s
    // rest at 1090, so the event comes 90 s after enabling instead of 150.
    rig.timer1->advanceTo(1100000);
    QCOMPARE(rig.timer1->tickTimes(), ms({60, 1060, 1090}));
    QCOMPARE(rig.events, ms({1090}));
}

void TestTimerControl::assignmentOrderDoesNotMatter_data()
{
    QTest::addColumn<bool>("enabledFirst");
    QTest::newRow("Seconds, then Enabled") << false;
    QTest::newRow("Enabled, then Seconds") << true;
}

void TestTimerControl::assignmentOrderDoesNotMatter()
{
    QFETCH(bool, enabledFirst);

    // The manual clock stays at 0 during both assignments, so either order must give the same
    // times: 60 s and a rest of 30 s, hence events at 90 and 180.
    Rig rig;
    if (enabledFirst) {
        rig.control->setEnabled(true);
        rig.control->setSeconds(90);
    } else {
        rig.control->setSeconds(90);
        rig.control->setEnabled(true);
    }
    rig.timer1->advanceTo(200000);
    QCOMPARE(rig.events, ms({90, 180}));
}

void TestTimerControl::negativeSecondsAreRefused_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<long>("error");

    // The two errors part where the value times 1000 leaves the 32-bit range: -2147483000 still
    // fits and is refused as a negative value, while -2147484000 lies below -2147483648 and counts
    // as an overflow.
    QTest::newRow("-1") << -1 << ErrorNumber::InvalidPropertyValue;
    QTest::newRow("-2147483") << -2147483 << ErrorNumber::InvalidPropertyValue;
    QTest::newRow("-2147484") << -2147484 << ErrorNumber::Overflow;
    QTest::newRow("lowest") << std::numeric_limits<int>::min() << ErrorNumber::Overflow;
}

void TestTimerControl::negativeSecondsAreRefused()
{
    QFETCH(int, seconds);
    QFETCH(long, error);

    Rig rig;
    // The control is running when the bad value arrives, so the test sees a live timer being
    // stopped rather than one that never started.
    rig.control->setSeconds(10);
    rig.control->setEnabled(true);
    rig.timer1->advanceTo(10000);
    QCOMPARE(rig.events, ms({10}));

    QCOMPARE(errorNumberOf([&] { rig.control->setSeconds(seconds); }), error);
    // The refused value is kept nevertheless: reading Seconds back gives the negative number, and
    // the timer stands still.
    QCOMPARE(rig.control->seconds(), seconds);
    QVERIFY(!rig.timer1->isTicking());

    rig.timer1->advanceTo(1000000);
    // Switching off and on does not revive the timer while the negative value is in place.
    rig.control->setEnabled(false);
    rig.control->setEnabled(true);
    rig.timer1->advanceTo(2000000);
    QCOMPARE(rig.timer1->tickTimes(), ms({10}));

    // A valid value is enough to start again, since Enabled is still true: 5 s from 2000 s gives
    // the event at 2005.
    rig.control->setSeconds(5);
    rig.timer1->advanceTo(2005000);
    QCOMPARE(rig.events, ms({10, 2005}));
}

void TestTimerControl::handlerMayDestroyTheControl()
{
    auto manual = std::make_unique<ManualIntervalTimer>();
    ManualIntervalTimer *timer1 = manual.get();
    auto control = std::make_unique<OvTimer>(std::move(manual));
    int events = 0;
    control->setTimerHandler([&] {
        ++events;
        control.reset();
    });
    control->setSeconds(1);
    control->setEnabled(true);

    // The clock belongs to the control; step it by hand until the control is gone.
    timer1->advanceBy(1000);
    QCOMPARE(events, 1);
    QVERIFY(!control);
}

void TestTimerControl::propertyChangesAreReported()
{
    Rig rig;
    QStringList changed;
    rig.control->setPropertyChangedHandler([&](const char *name) { changed.append(QLatin1String(name)); });
    rig.control->setSeconds(5);
    // The same value is assigned twice on purpose: each assignment is reported, not just a change
    // of value. This matches the period restarting on such an assignment.
    rig.control->setSeconds(5);
    rig.control->setEnabled(true);
    QCOMPARE(changed, QStringList({QStringLiteral("Seconds"), QStringLiteral("Seconds"), QStringLiteral("Enabled")}));
}

void TestTimerControl::initPropertiesDoesNotArm()
{
    Rig rig;
    rig.control->initProperties();
    QCOMPARE(rig.control->seconds(), 0);
    QCOMPARE(rig.control->enabled(), false);
    // An interval of 0 leaves the constituent timer unarmed, which the 1000 s without a tick
    // confirm.
    QCOMPARE(rig.timer1->interval(), 0);
    rig.timer1->advanceTo(1000000);
    QVERIFY(rig.timer1->tickTimes().isEmpty());
}

void TestTimerControl::propertyBagRoundTrip()
{
    PropertyBag bag;
    {
        // The inner scope destroys the saving control before the other one is built, so the loaded
        // values can come from the bag alone.
        Rig saved;
        saved.control->setSeconds(150);
        saved.control->setEnabled(true);
        saved.control->writeProperties(bag);
    }
    // The list comparison fixes the order as well: Seconds comes before Enabled.
    QCOMPARE(bag.keys(), QStringList({QStringLiteral("Seconds"), QStringLiteral("Enabled")}));
    QCOMPARE(bag.read(QStringLiteral("Seconds")), QVariant(qint32(150)));
    QCOMPARE(bag.read(QStringLiteral("Enabled")), QVariant(true));

    Rig loaded;
    loaded.control->readProperties(bag);
    QCOMPARE(loaded.control->seconds(), 150);
    QCOMPARE(loaded.control->enabled(), true);
    // Reading the bag is enough to start the control; no further assignment is made before the
    // event at 150 s.
    loaded.timer1->advanceTo(150000);
    QCOMPARE(loaded.events, ms({150}));
}

void TestTimerControl::propertyBagRead_data()
{
    QTest::addColumn<QVariantMap>("saved");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<qint64>("firstEvent"); // -1: none

    const QString S = QStringLiteral("Seconds");
    const QString E = QStringLiteral("Enabled");
    QTest::newRow("both missing") << QVariantMap() << 0 << false << qint64(-1);
    QTest::newRow("Enabled missing") << QVariantMap({{S, 30}}) << 30 << false << qint64(-1);
    // Enabled without Seconds is kept as true, but with a period of 0 no event follows.
    QTest::newRow("Seconds missing") << QVariantMap({{E, true}}) << 0 << true << qint64(-1);
    QTest::newRow("keys in other case")
        << QVariantMap({{QStringLiteral("sEcOnDs"), 30}, {QStringLiteral("ENABLED"), true}}) << 30 << true
        << qint64(30000);
    // Texts are converted: blanks around the number are ignored, and "True" counts as a truth
    // value.
    QTest::newRow("texts") << QVariantMap({{S, QStringLiteral(" 45 ")}, {E, QStringLiteral("True")}}) << 45
                           << true << qint64(45000);
    // 2.5 becomes 2 and, in the next row, 3.5 becomes 4. Rounding half up would give 3 here, so
    // the two rows together pin down rounding to even. Any -1 for Enabled reads as true.
    QTest::newRow("numbers") << QVariantMap({{S, 2.5}, {E, -1}}) << 2 << true << qint64(2000);
    QTest::newRow("half rounds to even") << QVariantMap({{S, 3.5}, {E, 1.0}}) << 4 << true << qint64(4000);
}

void TestTimerControl::propertyBagRead()
{
    QFETCH(QVariantMap, saved);
    QFETCH(int, seconds);
    QFETCH(bool, enabled);
    QFETCH(qint64, firstEvent);

    PropertyBag bag;
    // The map iterates in key order, so Enabled is written before Seconds, the reverse of what
    // writeProperties leaves; reading must not depend on it.
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        bag.write(it.key(), it.value());

    Rig rig;
    rig.control->readProperties(bag);
    QCOMPARE(rig.control->seconds(), seconds);
    QCOMPARE(rig.control->enabled(), enabled);
    // 90 s is beyond the longest period in the table (45 s), so an expected event cannot be
    // missed.
    rig.timer1->advanceTo(90000);
    // value() falls back to -1 when no event was recorded, which is how the rows without one
    // compare equal.
    QCOMPARE(rig.events.value(0, -1), firstEvent);
}

void TestTimerControl::propertyBagBadValues_data()
{
    QTest::addColumn<QVariant>("seconds");
    QTest::addColumn<QVariant>("enabled");
    QTest::addColumn<long>("error");

    QTest::newRow("Seconds not a number") << QVariant(QStringLiteral("abc")) << QVariant(true) << ErrorNumber::TypeMismatch;
    // 3e10 does not fit a 32-bit integer, so it fails in the conversion already, whereas -5 in the
    // last row converts and is refused as a negative value.
    QTest::newRow("Seconds too large") << QVariant(3e10) << QVariant(true) << ErrorNumber::Overflow;
    QTest::newRow("Enabled not a truth") << QVariant(5) << QVariant(QStringLiteral("maybe")) << ErrorNumber::TypeMismatch;
    QTest::newRow("Seconds below 0") << QVariant(-5) << QVariant(true) << ErrorNumber::InvalidPropertyValue;
}

void TestTimerControl::propertyBagBadValues()
{
    QFETCH(QVariant, seconds);
    QFETCH(QVariant, enabled);
    QFETCH(long, error);

    PropertyBag bag;
    bag.write(QStringLiteral("Seconds"), seconds);
    bag.write(QStringLiteral("Enabled"), enabled);
    Rig rig;
    QCOMPARE(errorNumberOf([&] { rig.control->readProperties(bag); }), error);
    // A failed read must leave nothing armed, neither when Enabled was saved as true nor when, as
    // in the "maybe" row, Seconds was valid.
    rig.timer1->advanceTo(1000000);
    QVERIFY(rig.timer1->tickTimes().isEmpty());
}

void TestTimerControl::writeAlwaysWritesBothKeys()
{
    Rig rig;
    rig.control->initProperties();
    PropertyBag bag;
    rig.control->writeProperties(bag);
    // Both values are the defaults and are stored all the same; the lower-case keys show that
    // lookup in the bag ignores case.
    QCOMPARE(bag.read(QStringLiteral("seconds")), QVariant(qint32(0)));
    QCOMPARE(bag.read(QStringLiteral("enabled")), QVariant(false));
}

void TestTimerControl::constituentTimerIsPrecise()
{
    const PreciseIntervalTimer timer;
    // Qt's default coarse timers may be off by up to 5 percent, which would be 3 s on a minute
    // stretch, and a long period adds up many of them.
    QCOMPARE(timer.timerType(), Qt::PreciseTimer);
}

void TestTimerControl::registryFileIsStrictAndCaseInsensitive()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = RegistryFile::pathIn(dir.path());

    // Two linked sections: the ProgID leads to a class id, and the class id to the library.
    RegistryFile::modify(path, [](RegistryFile &registry) {
        registry.setSection(QStringLiteral("ProgID\\Maker.Thing"),
                            {{QStringLiteral("CLSID"), QStringLiteral("{11111111-2222-3333-4444-555555555555}")}});
        registry.setSection(QStringLiteral("CLSID\\{11111111-2222-3333-4444-555555555555}"),
                            {{QStringLiteral("InprocServer"), QStringLiteral("/elsewhere/libthing.so")}});
    });
    // A separate object loads the file, so the lookups below check what was written to disk.
    RegistryFile registry(path);
    registry.load();
    QCOMPARE(registry.value(QStringLiteral("progid\\MAKER.THING"), QStringLiteral("clsid")),
             QStringLiteral("{11111111-2222-3333-4444-555555555555}"));

    // resolve follows both links from a name in another case. The absolute path comes back
    // unchanged although no such library exists, so resolving does not depend on the file being
    // there.
    const ClassRegistry::Resolved resolved = ClassRegistry::resolve(dir.path(), QStringLiteral("maker.thing"));
    QCOMPARE(resolved.libraryPath, QStringLiteral("/elsewhere/libthing.so"));
    QCOMPARE(errorNumberOf([&] { ClassRegistry::resolve(dir.path(), QStringLiteral("Maker.Other")); }),
             ErrorNumber::CannotCreateObject);

    QFile file(path);
    QVERIFY(file.open(QIODevice::Append | QIODevice::Text));
    file.write("this line is no entry\n");
    file.close();
    // Written out as try and catch because the description is checked besides the number; QFAIL
    // marks the failure and returns, it does not throw.
    try {
        registry.load();
        QFAIL("a damaged registry was read");
    } catch (const RuntimeError &e) {
        QCOMPARE(e.number(), ErrorNumber::PathFileAccessError);
        QVERIFY2(e.description().contains(QStringLiteral("line")), qPrintable(e.description()));
    }
}

void TestTimerControl::entryPoints()
{
    // A program folder of its own with a copy of the library, so build/bin stays as it is.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The registration functions take no path: their entries are expected in the registry of the
    // folder this copy lies in.
    const QString libraryPath = dir.path() + QStringLiteral("/libovTimer.so");
    QVERIFY(QFile::copy(QStringLiteral(OVTIMER_LIBRARY), libraryPath));
    const QString registryPath = RegistryFile::pathIn(dir.path());
    // Someone else's class, which neither registering nor unregistering may touch.
    RegistryFile::modify(registryPath, [](RegistryFile &registry) {
        registry.setSection(QStringLiteral("CLSID\\{0a0a0a0a-0000-0000-0000-000000000001}"),
                            {{QStringLiteral("InprocServer"), QStringLiteral("libother.so")}});
    });

    QLibrary library(libraryPath);
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto registerServer = reinterpret_cast<Com::RegisterServerFunction>(library.resolve(Com::RegisterServerName));
    const auto unregisterServer = reinterpret_cast<Com::UnregisterServerFunction>(library.resolve(Com::UnregisterServerName));
    const auto getClassObject = reinterpret_cast<Com::GetClassObjectFunction>(library.resolve(Com::GetClassObjectName));
    const auto canUnloadNow = reinterpret_cast<Com::CanUnloadNowFunction>(library.resolve(Com::CanUnloadNowName));
    // resolve() gives null for a symbol the library does not export, so all four are checked
    // before the first call.
    QVERIFY(registerServer && unregisterServer && getClassObject && canUnloadNow);

    // Register (twice: the second replaces the first).
    QCOMPARE(registerServer(), Com::Ok);
    QCOMPARE(registerServer(), Com::Ok);
    RegistryFile registry(registryPath);
    registry.load();
    const QString classSection = QStringLiteral("CLSID\\") + QLatin1String(OvTimerIds::classId);
    // The registry holds the bare file name, not the path the library was loaded from.
    QCOMPARE(registry.value(classSection, QStringLiteral("InprocServer")), QStringLiteral("libovTimer.so"));
    QCOMPARE(registry.value(classSection, QStringLiteral("ProgID")), QLatin1String(OvTimerIds::progId));
    QCOMPARE(registry.value(QStringLiteral("ProgID\\OrvaneExtendedTimerControl.ovTimer"), QStringLiteral("CLSID")),
             QLatin1String(OvTimerIds::classId));
    QCOMPARE(registry.value(QStringLiteral("TypeLib\\") + QLatin1String(OvTimerIds::typeLibId), QStringLiteral("Path")),
             QStringLiteral("libovTimer.so"));
    QVERIFY(registry.hasSection(QStringLiteral("CLSID\\{0a0a0a0a-0000-0000-0000-000000000001}")));

    // Nothing alive yet.
    QCOMPARE(canUnloadNow(), Com::Ok);

    // The class factory: only for our class, only as a factory; a host lock keeps the library.
    void *out = nullptr;
    QCOMPARE(getClassObject("{0a0a0a0a-0000-0000-0000-000000000001}", Com::ClassFactoryInterfaceId, &out),
             Com::ClassNotAvailable);
    // The class is right, but the function hands out factories only; asking for the control's own
    // interface is refused. Neither refused request may count as a living object, as the next
    // check shows.
    QCOMPARE(getClassObject(OvTimerIds::classId, OvTimerIds::interfaceId, &out), Com::NoInterface);
    QCOMPARE(canUnloadNow(), Com::Ok);
    // The upper-case class id must be accepted too, as class ids compare without regard to case.
    QCOMPARE(getClassObject(QByteArray(OvTimerIds::classId).toUpper().constData(), Com::ClassFactoryInterfaceId, &out),
             Com::Ok);
    {
        Com::Ptr<Com::ComClassFactory> factory(static_cast<Com::ComClassFactory *>(out));
        QCOMPARE(canUnloadNow(), Com::False);
        // The lock is taken here and deliberately left when the factory goes at the end of the
        // block.
        QCOMPARE(factory->lockServer(true), Com::Ok);
    }
    // No factory is left, so the lock alone keeps the library from being unloadable.
    QCOMPARE(canUnloadNow(), Com::False);
    QCOMPARE(getClassObject(OvTimerIds::classId, Com::ClassFactoryInterfaceId, &out), Com::Ok);
    {
        Com::Ptr<Com::ComClassFactory> factory(static_cast<Com::ComClassFactory *>(out));
        // Any factory of the class can release the lock, since it belongs to the library and not
        // to the factory that took it.
        QCOMPARE(factory->lockServer(false), Com::Ok);
        void *object = nullptr;
        QCOMPARE(factory->createInstance(Com::ClassFactoryInterfaceId, &object), Com::NoInterface);
    }
    QCOMPARE(canUnloadNow(), Com::Ok);

    // Create through the registry, by ProgID and by class id.
    ProgramFolder::overrideForTesting(dir.path());
    {
        // Both controls have to be gone before the library may report that it can be unloaded,
        // hence the block.
        TimerControl byProgId;
        TimerControl byClassId(QString::fromLatin1(OvTimerIds::classId).toUpper(), nullptr);
        byProgId.setSeconds(7);
        QCOMPARE(byProgId.seconds(), 7);
        // The 7 set on the other control must not show up here: each control keeps its own state.
        QCOMPARE(byClassId.seconds(), 0);
        QCOMPARE(canUnloadNow(), Com::False);
    }
    QCOMPARE(canUnloadNow(), Com::Ok);

    // Version information.
    QCOMPARE(ComHost::versionString(libraryPath, "FileVersion"), QStringLiteral("1.00"));
    QCOMPARE(ComHost::versionString(libraryPath, "FileDescription"), QStringLiteral("Orvane Extended Timer Control"));
    QCOMPARE(ComHost::versionString(libraryPath, "ProductName"), QStringLiteral("Orvane Extended Timer Control"));
    QCOMPARE(ComHost::versionString(libraryPath, "CompanyName"), QString());

    // Unregister: our entries go, the other class stays, creation fails clearly.
    QCOMPARE(unregisterServer(), Com::Ok);
    // The object still holds the entries read before unregistering, so the file has to be loaded
    // again.
    registry.load();
    QVERIFY(!registry.hasSection(classSection));
    QVERIFY(!registry.hasSection(QStringLiteral("ProgID\\OrvaneExtendedTimerControl.ovTimer")));
    QVERIFY(!registry.hasSection(QStringLiteral("TypeLib\\") + QLatin1String(OvTimerIds::typeLibId)));
    QVERIFY(!registry.hasSection(QStringLiteral("Interface\\") + QLatin1String(OvTimerIds::interfaceId)));
    QVERIFY(registry.hasSection(QStringLiteral("CLSID\\{0a0a0a0a-0000-0000-0000-000000000001}")));
    QCOMPARE(errorNumberOf([] { TimerControl gone; }), ErrorNumber::CannotCreateObject);
}

void TestTimerControl::threeInstancesFromTheProgramFolder()
{
    // The program folder the build registered the library in.
    ProgramFolder::overrideForTesting(QStringLiteral(ALARM_PROGRAM_DIR));
    TimerControl check;
    TimerControl dispatch;
    TimerControl refresh;
    QSignalSpy checkSpy(&check, &TimerControl::OnTimer);
    QSignalSpy dispatchSpy(&dispatch, &TimerControl::OnTimer);
    QSignalSpy refreshSpy(&refresh, &TimerControl::OnTimer);
    for (TimerControl *timer : {&check, &dispatch, &refresh}) {
        timer->initProperties();
        timer->setSeconds(1);
        timer->setEnabled(true);
    }
    // 20 s is a limit, not a waiting time: the loop ends once all three have fired twice. The
    // second event shows that each timer repeats while the others run beside it.
    QTRY_VERIFY_WITH_TIMEOUT(checkSpy.size() >= 2 && dispatchSpy.size() >= 2 && refreshSpy.size() >= 2, 20000);
}

void TestTimerControl::negativeSecondsThroughTheHost()
{
    ProgramFolder::overrideForTesting(QStringLiteral(ALARM_PROGRAM_DIR));
    TimerControl timer;
    QSignalSpy spy(&timer, &TimerControl::OnTimer);
    timer.setSeconds(1);
    timer.setEnabled(true);
    // Waiting for a first event makes sure the timer really runs before the bad value is set.
    QVERIFY(spy.wait(20000));

    try {
        timer.setSeconds(-1);
        QFAIL("Seconds below 0 was accepted");
    } catch (const RuntimeError &e) {
        // The error has to arrive from the library with both its number and its text.
        QCOMPARE(e.number(), ErrorNumber::InvalidPropertyValue);
        QCOMPARE(e.description(), QStringLiteral("Invalid property value"));
    }
    QCOMPARE(timer.seconds(), -1);
    // Events from the valid period are dropped, so the check at the end counts just what comes
    // after the refusal.
    spy.clear();
    timer.setEnabled(true);
    // One and a half seconds is longer than the former period of 1 s, so a timer that kept running
    // or was revived by Enabled would show up.
    QTest::qWait(1500);
    QVERIFY(spy.isEmpty());
}

// The guiless main supplies a QCoreApplication, whose event loop the real timers need, without
// requiring a display.
QTEST_GUILESS_MAIN(TestTimerControl)
#include "tst_timer_control.moc"
