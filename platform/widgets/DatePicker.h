#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;

// A date field in the role of the date picker. Its text is the date, in the locale's short
// format with a four-digit year; the date is whatever the text shows now, however the text
// arrived (keys, paste, the accessibility interface). A whole date typed over the shown one is
// taken as typed: there are no sections that would clamp the day while the year is still the
// old one. The calendar pop-up (its button, Alt+Down or F4) picks a date as well.
class DatePicker : public QLineEdit
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget *parent = nullptr);

    // The date the text shows; invalid when it shows none ("31 Feb 2028", "morgen").
    QDate date() const;
    void setDate(const QDate &date);
    QString displayFormat() const { return m_format; }
    // The text a picker made now shows for `date`: for labels that name dates beside pickers.
    static QString dateText(const QDate &date);

    void showCalendar();
    // The size of Qt's date editor with the same format and a calendar pop-up, which this
    // field stands in for: windows keep their layout.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The pop-up's calendar; null until it first opened.
    QCalendarWidget *calendar() const { return m_calendar; }

signals:
    // Enter or leaving the field with a text that is no date.
    void refused(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pick(const QDate &date);

    QString m_format;
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    mutable QSize m_sizeHint;
};
