/*
 * Runs the conversions to whole numbers through a table of values, each paired with the result or
 * the error number it must give. errorNumberOf reports a raised error as its number and gives 0
 * when there is none, so rows that succeed and rows that fail share one test body. The narrower
 * toInteger is tested at the edges of its range.
 */
#include "ErrorNumberOf.h"
#include "ValueConversion.h"

#include <QtTest>

#include <limits>

// The one conversion of values to whole numbers, as the watcher's settings and the timer
// control's saved properties use it.
class TestValueConversion : public QObject
{
    Q_OBJECT

private slots:
    void toLong_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("null"); // ValueConversion::Null
        QTest::addColumn<qint32>("expected");
        QTest::addColumn<long>("error"); // 0: none
        // The mode travels through the table as an int and is cast back in toLong.
        const int raises = int(ValueConversion::Null::Raises);
        const int zero = int(ValueConversion::Null::IsZero);
        QTest::newRow("int") << QVariant(42) << raises << 42 << 0L;
        // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
        QTest::newRow("half to even down") << QVariant(2.5) << raises << 2 << 0L;
        QTest::newRow("half to even up") << QVariant(3.5) << raises << 4 << 0L;
        QTest::newRow("negative half") << QVariant(-2.5) << raises << -2 << 0L;
        // True becomes -1, not 1.
        QTest::newRow("True") << QVariant(true) << raises << -1 << 0L;
        QTest::newRow("text with blanks") << QVariant(QStringLiteral(" 17 ")) << raises << 17 << 0L;
        QTest::newRow("largest") << QVariant(qlonglong(std::numeric_limits<qint32>::max())) << raises
                                 << std::numeric_limits<qint32>::max() << 0L;
        // The sum is formed in 64 bits, so it is 2147483648 and does not wrap before it is
        // converted.
        QTest::newRow("beyond") << QVariant(qlonglong(std::numeric_limits<qint32>::max()) + 1) << raises << 0
                                << ErrorNumber::Overflow;
        // The lower 32 bits of this value are all zero. Plain truncation would give 0 without an
        // error.
        QTest::newRow("unsigned beyond") << QVariant(qulonglong(1) << 40) << raises << 0 << ErrorNumber::Overflow;
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity()) << raises << 0
                                  << ErrorNumber::Overflow;
        QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << raises << 0 << ErrorNumber::TypeMismatch;
        QTest::newRow("date") << QVariant(QDate(2024, 1, 1)) << raises << 0 << ErrorNumber::TypeMismatch;
        // The same empty value has two outcomes: an error in one mode, 0 in the other.
        QTest::newRow("Null from the database") << QVariant() << raises << 0 << ErrorNumber::InvalidUseOfNull;
        QTest::newRow("Null property") << QVariant() << zero << 0 << 0L;
    }

    void toLong()
    {
        QFETCH(QVariant, value);
        QFETCH(int, null);
        QFETCH(qint32, expected);
        QFETCH(long, error);
        const auto mode = ValueConversion::Null(null);
        // A raised error leaves this 0 untouched, which is why failing rows expect 0.
        qint32 result = 0;
        QCOMPARE(errorNumberOf([&] { result = ValueConversion::toLong(value, mode); }), error);
        QCOMPARE(result, expected);
    }

    void toIntegerHasItsOwnRange()
    {
        QCOMPARE(ValueConversion::toInteger(QVariant(32767)), qint16(32767));
        QCOMPARE(errorNumberOf([] { ValueConversion::toInteger(QVariant(32768)); }), ErrorNumber::Overflow);
        // Rounding comes before the range check: -32768.5 goes to the even -32768, which still
        // fits.
        QCOMPARE(errorNumberOf([] { ValueConversion::toInteger(QVariant(-32768.5)); }), 0L);
    }
};

QTEST_GUILESS_MAIN(TestValueConversion)
#include "tst_valueconversion.moc"
