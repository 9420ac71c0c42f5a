/*
 * Keeps a date as the text of a line edit: date() parses the text on each call, and setDate()
 * writes it in m_format. The calendar writes through the same setDate(), by way of pick(). When
 * editing finishes on a text that does not parse, refused() carries it out. The pop-up is built
 * when first opened and reused after that.
 */
#include "DatePicker.h"

#include "PopupPlacement.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// A two-digit year would make "29.02.28" a date of 1928.
QString fourDigitYear(QString format)
{
    // "dd.MM.yy" becomes "dd.MM.yyyy". A format that has "yyyy" already must be left alone, as
    // each "yy" in it would be doubled.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The same format without leading zeros: "1.3.2028" is as good as "01.03.2028".
QString withoutLeadingZeros(QString format)
{
    format.replace(QLatin1String("dd"), QLatin1String("d"));
    // "MMM" and "MMMM" stand for month names; shortening them would turn the name into a number.
    if (!format.contains(QLatin1String("MMM")))
        format.replace(QLatin1String("MM"), QLatin1String("M"));
    return format;
}

QString localeFormat()
{
    return fourDigitYear(QLocale().dateFormat(QLocale::ShortFormat));
}
}

DatePicker::DatePicker(QWidget *parent)
    : QLineEdit(parent), m_format(localeFormat())
{
    QAction *open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setText(QStringLiteral("Kalender"));
    open->setToolTip(open->text());
    connect(open, &QAction::triggered, this, &DatePicker::showCalendar);
    // An empty field does not parse either, so it is refused as well.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!date().isValid())
            emit refused(text());
    });
}

QDate DatePicker::date() const
{
    const QString shown = text().trimmed();
    const QLocale locale;
    // Spaces around the text are ignored. If both formats fail, the invalid date is what the
    // caller gets.
    QDate date = locale.toDate(shown, m_format);
    if (!date.isValid())
        date = locale.toDate(shown, withoutLeadingZeros(m_format));
    return date;
}

void DatePicker::setDate(const QDate &date)
{
    setText(QLocale().toString(date, m_format));
}

QString DatePicker::dateText(const QDate &date)
{
    return QLocale().toString(date, localeFormat());
}

QSize DatePicker::sizeHint() const
{
    if (!m_sizeHint.isValid()) {
        // Measured on the date editor itself: the style decides its frame and button.
        QDateEdit editor;
        editor.setFont(font());
        editor.setCalendarPopup(true);
        editor.setDisplayFormat(m_format);
        m_sizeHint = editor.sizeHint();
    }
    return m_sizeHint;
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    // F4 counts only without modifiers, so Alt+F4 is not taken for the calendar.
    if (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DatePicker::showCalendar()
{
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameShape(QFrame::StyledPanel);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(m_calendar);
        // Enter raises activated and a click raises clicked. A double click can raise both, and a
        // second pick() of the same date changes nothing.
        connect(m_calendar, &QCalendarWidget::activated, this, &DatePicker::pick);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DatePicker::pick);
    }
    const QDate shown = date();
    // A text that is no date opens the calendar on today and stays in the field until a day is
    // picked.
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_popup->adjustSize();
    PopupPlacement::place(*m_popup, *this, rect());
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DatePicker::pick(const QDate &date)
{
    setDate(date);
    m_popup->hide();
    setFocus(Qt::PopupFocusReason);
}
