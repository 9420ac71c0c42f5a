/*
 * Shows a label styled as a web link. A left press offers the address to GoToURL listeners and,
 * unless one cancels, passes it to ModalSeam::shellOpen. Text, address and tooltip flag come from
 * initProperties or from a property bag, and writeProperties stores only what differs from the
 * defaults that readProperties falls back on, so the two must use the same ones. Presses arrive
 * through an event filter on the label, which turns Qt's buttons, modifiers and pixels into bit
 * values and twips for the handler.
 */
#include "URLLink.h"

#include "ComPropertyBag.h"
#include "InstallSettings.h"
#include "ModalSeam.h"
#include "Procedure.h"
#include "ProgramInfo.h"
#include "RuntimeError.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int TwipsPerPixel = 15;

// An invalid variant stands for a missing key; a stored value that is valid but empty is kept.
QVariant readOr(const ComPropertyBag &bag, const QString &key, const QVariant &fallback)
{
    const QVariant value = bag.read(key);
    return value.isValid() ? value : fallback;
}

int buttonBits(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// The bits add up: Shift with Alt gives 1 + 4 = 5.
int shiftBits(Qt::KeyboardModifiers modifiers)
{
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) | (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0)
        | (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

void resetMousePointer()
{
    // Override cursors form a stack and one restore uncovers just the previous one, so this
    // empties it, including overrides set elsewhere in the program.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

}

URLLink::URLLink(QWidget *parent) : QWidget(parent), m_lblURL(new QLabel(this))
{
    m_lblURL->setObjectName(QStringLiteral("lblURL"));
    m_lblURL->setMargin(0);
    m_lblURL->setIndent(0);
    m_lblURL->setTextFormat(Qt::PlainText);
    m_lblURL->setCursor(Qt::PointingHandCursor);
    QFont font = m_lblURL->font();
    font.setUnderline(true);
    m_lblURL->setFont(font);
    QPalette palette = m_lblURL->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    m_lblURL->setPalette(palette);
    m_lblURL->move(0, 0);
    // The label covers the text and receives the presses itself, so they are caught here on their
    // way to it.
    m_lblURL->installEventFilter(this);
}

QString URLLink::defaultText()
{
    return InstallSettings::supportWebHost();
}

QString URLLink::defaultURL()
{
    return QStringLiteral("http://") + InstallSettings::supportWebHost();
}

QSize URLLink::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Measured on the default text plus four average characters, so the hint does not follow the
    // text currently set.
    return {metrics.horizontalAdvance(defaultText()) + metrics.averageCharWidth() * 4, metrics.height()};
}

QString URLLink::text() const
{
    Procedure proc("[URLLink] Public Property Get Text() As String");
    QString result;
    proc.run([&] { result = m_lblURL->text(); });
    return result;
}

void URLLink::setText(const QString &sText)
{
    Procedure proc("[URLLink] Public Property Let Text(sText As String)", {{"sText", sText}});
    proc.run([&] {
        m_lblURL->setText(sText);
        const QFontMetrics metrics(font());
        // The label is made as wide as the text, so a press beside the text does not open the
        // link.
        m_lblURL->setGeometry(0, 0, metrics.horizontalAdvance(sText), metrics.height());
        emit propertyChanged(QStringLiteral("Text"));
    });
}

QString URLLink::url() const
{
    Procedure proc("[URLLink] Public Property Get URL() As String");
    QString result;
    proc.run([&] { result = m_sURL; });
    return result;
}

void URLLink::setURL(const QString &sURL)
{
    Procedure proc("[URLLink] Public Property Let URL(sURL As String)", {{"sURL", sURL}});
    proc.run([&] {
        m_sURL = sURL;
        // The tooltip holds its own copy of the address and would otherwise go on showing the old
        // one.
        SetToolTip();
        emit propertyChanged(QStringLiteral("URL"));
    });
}

bool URLLink::showToolTip() const
{
    Procedure proc("[URLLink] Public Property Get ShowToolTip() As Boolean");
    bool result = false;
    proc.run([&] { result = m_bShowToolTip; });
    return result;
}

void URLLink::setShowToolTip(bool bShowToolTip)
{
    Procedure proc("[URLLink] Public Property Let ShowToolTip(bShowToolTip As Boolean)",
                   {{"bShowToolTip", bShowToolTip}});
    proc.run([&] {
        m_bShowToolTip = bShowToolTip;
        SetToolTip();
        emit propertyChanged(QStringLiteral("ShowToolTip"));
    });
}

void URLLink::SetToolTip()
{
    Procedure proc("[URLLink] Private Sub SetToolTip()");
    proc.run([&] { m_lblURL->setToolTip(m_bShowToolTip ? m_sURL : QString()); });
}

void URLLink::initProperties()
{
    Procedure proc("[URLLink] Private Sub UserControl_InitProperties()");
    proc.run([&] {
        setText(defaultText());
        m_sURL = defaultURL();
        // Must come after the address is set: it refreshes the tooltip, which the direct
        // assignment to m_sURL does not do.
        setShowToolTip(false);
    });
}

void URLLink::readProperties(const ComPropertyBag &PropBag)
{
    Procedure proc("[URLLink] Private Sub UserControl_ReadProperties(PropBag As PropertyBag)",
                   {CallParam::object("PropBag")});
    proc.run([&] {
        setText(readOr(PropBag, QStringLiteral("Text"), defaultText()).toString());
        m_sURL = readOr(PropBag, QStringLiteral("URL"), defaultURL()).toString();
        // Last for the same reason as in initProperties, since the tooltip is built from the
        // address just read.
        setShowToolTip(readOr(PropBag, QStringLiteral("ShowToolTip"), false).toBool());
    });
}

void URLLink::writeProperties(ComPropertyBag &PropBag) const
{
    Procedure proc("[URLLink] Private Sub UserControl_WriteProperties(PropBag As PropertyBag)",
                   {CallParam::object("PropBag")});
    proc.run([&] {
        // Values equal to the default are left out of the bag, so a link saved that way follows
        // the default in force when it is read again.
        const QString shownText = text();
        if (shownText != defaultText())
            PropBag.write(QStringLiteral("Text"), shownText);
        if (m_sURL != defaultURL())
            PropBag.write(QStringLiteral("URL"), m_sURL);
        const bool tip = showToolTip();
        if (tip)
            PropBag.write(QStringLiteral("ShowToolTip"), tip);
    });
}

bool URLLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lblURL && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF at = mouse->position();
        lblURL_MouseDown(buttonBits(mouse->button()), shiftBits(mouse->modifiers()),
                         static_cast<float>(at.x() * TwipsPerPixel), static_cast<float>(at.y() * TwipsPerPixel));
        // The press ends here for any button, so the label does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void URLLink::lblURL_MouseDown(int Button, int Shift, float X, float Y)
{
    Procedure proc("[URLLink] Private Sub lblURL_MouseDown(Button As Integer, Shift As Integer, X As Single, "
                   "Y As Single)",
                   {{"Y", Y}, {"X", X}, {"Shift", Shift}, {"Button", Button}});
    proc.run([&] {
        if (Button & 1) {
            // Listeners work with a copy, so m_sURL stays unchanged. The cancel flag is read as
            // soon as the signal returns, which means only a directly connected listener can set
            // it in time.
            QString address = m_sURL;
            bool cancel = false;
            emit GoToURL(address, cancel);
            if (cancel)
                return;
            // Opening reports its own errors; the shell's own answer is not examined.
            try {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                ModalSeam::shellOpen(address);
            } catch (const RuntimeError &e) {
                ModalSeam::msgBox(QStringLiteral("Unable to load '") + address + QStringLiteral("' : ")
                                      + e.description() + QStringLiteral(" (Error ") + QString::number(e.number())
                                      + u')',
                                  MsgBoxStyle::OKOnly, ProgramInfo::title());
            } catch (const std::exception &e) {
                // Exceptions caught here have no error number of their own and are reported under
                // InternalError.
                ModalSeam::msgBox(QStringLiteral("Unable to load '") + address + QStringLiteral("' : ")
                                      + QString::fromLocal8Bit(e.what()) + QStringLiteral(" (Error ")
                                      + QString::number(ErrorNumber::InternalError) + u')',
                                  MsgBoxStyle::OKOnly, ProgramInfo::title());
            }
        }
        // Also reached after a caught error, so the wait cursor does not stay. The cancelled path
        // returns earlier, before that cursor is set.
        resetMousePointer();
    });
}
