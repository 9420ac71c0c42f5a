/*
 * Turns profile values into text and text back into dates and numbers. withoutPattern writes its
 * listed types in fixed formats, whereas asDate and readDate follow the separator and short date
 * format of the default QLocale, so a text can read differently under another locale. asDate
 * formats dates and numbers directly and sends other values through withoutPattern and readDate.
 * Values that cannot be converted leave as a RuntimeError for the caller to trap.
 */
#include "ProfileValueText.h"

#include "RuntimeError.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

// Day 0 of numeric dates, as in OLE Automation: 1 is 1899-12-31 and 2 is 1900-01-01.
const QDate kDayZero(1899, 12, 30);

// The separator enters the Qt format unquoted, so it must be neither a letter nor a quote;
// dateSeparator skips both.
QString datePattern(QChar separator)
{
    return QStringLiteral("MM") + separator + QStringLiteral("dd") + separator + QStringLiteral("yyyy");
}

QDate tryFormat(const QString &text, const QString &format)
{
    QDate date = QDate::fromString(text, format);
    // Qt reads a "yy" year as 19xx, so years before 1930 move on a century: "29" gives 1929 and
    // then 2029, while "30" stays 1930. A format with "yyyy" is left alone, since its year was
    // written out.
    if (date.isValid() && !format.contains(QStringLiteral("yyyy")) && date.year() < 1930)
        date = date.addYears(100);
    return date;
}

} // namespace

namespace ProfileValueText {

QString withoutPattern(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits hide binary rounding: 0.1 + 0.2 is written as "0.3". Large values get an
        // exponent, such as "1e+20", which val understands.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        break;
    }
    if (value.canConvert<QString>())
        return value.toString();
    throw RuntimeError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
}

QChar dateSeparator()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "dd.MM.yy" gives "." and "M/d/yy" gives "/". A format made only of letters, quotes and
    // blanks falls through to "/".
    for (const QChar c : format) {
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    }
    return u'/';
}

QDate readDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDate();
    const QChar separator = dateSeparator();
    // The order of attempts settles ambiguous texts, month first. With the short format
    // "dd.MM.yy", "03.04.2024" already matches here as March 4, while "13.04.2024" has no month
    // 13, fails here and is read by the locale's format further down as April 13.
    for (const QChar sep : {separator, QChar(u'/')}) {
        const QString shortPattern = QStringLiteral("M") + sep + QStringLiteral("d") + sep + QStringLiteral("yyyy");
        for (const QString &format : {datePattern(sep), shortPattern}) {
            const QDate date = tryFormat(trimmed, format);
            if (date.isValid())
                return date;
        }
    }
    QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    QDate date = tryFormat(trimmed, shortFormat);
    if (date.isValid())
        return date;
    // Widens the year so that a locale with two-digit years also accepts four digits. The check
    // keeps an existing "yyyy" from being doubled by the replacement.
    if (!shortFormat.contains(QStringLiteral("yyyy"))) {
        shortFormat.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        date = tryFormat(trimmed, shortFormat);
        if (date.isValid())
            return date;
    }
    date = QDate::fromString(trimmed, Qt::ISODate);
    if (date.isValid())
        return date;
    const QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODate);
    if (dateTime.isValid())
        return dateTime.date();
    // The last attempt needs no check: a failed parse has an invalid date, which is the answer for
    // a text that is no date.
    return QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
}

QString asDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString pattern = datePattern(dateSeparator());
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(pattern);
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(pattern);
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        // True counts as -1 and so gives the day before day zero, 1899-12-29. For numbers, floor
        // drops the time of day: 2.75 becomes day 2, 1900-01-01.
        const double days = value.typeId() == QMetaType::Bool ? (value.toBool() ? -1.0 : 0.0) : value.toDouble();
        // The limit is tested before the cast, since converting NaN, infinity or a huge double to
        // an integer is undefined. It cuts off no usable date: 9999-12-31 is day 2958465, and the
        // years 100 to 9999 are checked below.
        const QDate date = std::isfinite(days) && std::abs(days) < 3.0e6
                               ? kDayZero.addDays(static_cast<qint64>(std::floor(days)))
                               : QDate();
        if (!date.isValid() || date.year() < 100 || date.year() > 9999)
            throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
        return date.toString(pattern);
    }
    default:
        break;
    }
    // A numeric text is not a day count: the text "2" matches no date format and comes back as
    // "2", while the number 2 becomes a date above.
    const QString text = withoutPattern(value);
    const QDate date = readDate(text);
    return date.isValid() ? date.toString(pattern) : text;
}

double val(const QString &text)
{
    QString compact;
    compact.reserve(text.size());
    // Removing blanks before parsing lets digits join across them: "1 234.5 kg" becomes "1234.5kg"
    // and yields 1234.5.
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            compact.append(c);
    }
    QString number;
    qsizetype i = 0;
    const auto isDigit = [&](qsizetype at) { return at < compact.size() && compact.at(at) >= u'0' && compact.at(at) <= u'9'; };
    if (i < compact.size() && (compact.at(i) == u'+' || compact.at(i) == u'-'))
        number.append(compact.at(i++));
    bool digits = false;
    while (isDigit(i)) {
        number.append(compact.at(i++));
        digits = true;
    }
    if (i < compact.size() && compact.at(i) == u'.') {
        number.append(compact.at(i++));
        while (isDigit(i)) {
            number.append(compact.at(i++));
            digits = true;
        }
    }
    // A lone sign or point, as in "-" or ".", counts as no number, while ".5" has a digit and goes
    // on.
    if (!digits)
        return 0.0;
    // The exponent is taken only when a digit follows its letter and optional sign. "1D3" becomes
    // "1e3" and gives 1000; "3 days" has "a" after the "d" and stays 3.
    if (i < compact.size() && QStringLiteral("eEdD").contains(compact.at(i))) {
        qsizetype e = i + 1;
        QString exponent = QStringLiteral("e");
        if (e < compact.size() && (compact.at(e) == u'+' || compact.at(e) == u'-'))
            exponent.append(compact.at(e++));
        if (isDigit(e)) {
            while (isDigit(e))
                exponent.append(compact.at(e++));
            number += exponent;
        }
    }
    bool ok = false;
    const double result = number.toDouble(&ok);
    if (!ok || !std::isfinite(result)) {
        // toDouble refuses a number it cannot hold; a tiny one is simply 0.
        if (std::isfinite(result) && std::abs(result) < 1.0)
            return 0.0;
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    }
    return result;
}

qint16 nearestInt16(double value)
{
    // NaN would fail both range comparisons below and reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is checked before the
    // cast, so -40000 ends as -32768 instead of overflowing.
    const double rounded = std::nearbyint(value);
    if (rounded <= std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    if (rounded >= std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    return static_cast<qint16>(rounded);
}

} // namespace ProfileValueText
