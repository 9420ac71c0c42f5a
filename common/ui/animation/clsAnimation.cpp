/*
 * Accompanies a long job with the shared frmAnimation window: Activate disables the caller's
 * window, closes the gaps left by unwanted parts and shows the dialog, Actual turns a value into a
 * percentage for the gauge, and the destructor undoes it all through Class_Terminate. Text,
 * animation and button flag are used by Activate alone, so they must be set before it. A click on
 * Cancel only sets a flag that Actual returns; stopping the work is up to the caller. Activate
 * guards its steps one by one with resumeNext, so a failing step does not hold up the later ones.
 */
#include "clsAnimation.h"

#include "AnimationControl.h"
#include "GaugePicture.h"
#include "Procedure.h"
#include "ProgramFolder.h"
#include "RuntimeError.h"
#include "frmAnimation.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace {

// Activate goes on with the next statement whatever fails.
template <typename Statement>
void resumeNext(Statement &&statement) noexcept
{
    // Swallowing every exception also keeps the noexcept promise, as one that escaped would end
    // the program. What the statement did before it threw stays done.
    try {
        statement();
    } catch (...) {
    }
}

// Callers compute in 64 bits and narrow here, so an overflow is noticed instead of wrapping. A
// progress of 30,000,000 times 100 gives 3,000,000,000, which is above 2,147,483,647 and throws.
qint32 checked32(qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return static_cast<qint32>(value);
}

double whole(double twips)
{
    return std::trunc(twips);
}

}

clsAnimation::clsAnimation() = default;

clsAnimation::~clsAnimation()
{
    Class_Terminate();
}

void clsAnimation::Activate(QWidget *I_frmMainForm, qint32 I_lngInterval)
{
    Procedure proc("[clsAnimation] Public Sub Activate(I_frmMainForm As Form, Optional I_lngInterval As Long = 1)",
                   {{"I_lngInterval", I_lngInterval}, CallParam::object("I_frmMainForm")});
    // Set before anything can fail, so Class_Terminate enables the main window again even if the
    // dialog never came up.
    m_activated = true;
    m_lngInterval = I_lngInterval;
    m_frmMainForm = I_frmMainForm;
    resumeNext([&] {
        if (!m_frmMainForm)
            throw RuntimeError(ErrorNumber::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        m_frmMainForm->setEnabled(false);
    });

    frmAnimation *form = nullptr;
    resumeNext([&] {
        form = &frmAnimation::load();
        form->hide();
    });
    if (!form)
        return; // nothing below has a window to work on
    resumeNext([&] {
        M_cmdButton = form->cmdCancel();
        // A second Activate on this object meets the same button while the window stays loaded;
        // the unique connection keeps one click from arriving twice.
        connect(M_cmdButton.data(), &QPushButton::clicked, this, &clsAnimation::M_cmdButton_Click,
                Qt::UniqueConnection);
    });

    using Twips = frmAnimation::Twips;
    // Moving the top down by half of the lost height keeps the window's vertical centre where it
    // was.
    const auto shrinkWindow = [form](double by) {
        Twips window = form->twips(form);
        window.height -= by;
        window.top += by / 2;
        form->setTwips(form, window);
    };
    const auto moveUp = [form](QWidget *control, double by) {
        Twips t = form->twips(control);
        t.top -= by;
        form->setTwips(control, t);
    };
    const auto moveToTop = [form](QWidget *control, double top) {
        Twips t = form->twips(control);
        t.top = top;
        form->setTwips(control, t);
    };

    // Without a text the label and the gap below it are taken out. In the designed layout the
    // label ends at 855 and the animation starts at 975, so the gap is 120 and everything below
    // rises by 645 + 120 = 765: the gauge to 1725, the button to 2115, and the window shrinks from
    // 3450 to 2685.
    resumeNext([&] {
        if (!m_strInfo.isEmpty())
            return;
        const Twips label = form->twips(form->lblInfoText());
        const double gap = whole(form->twips(form->aniWaiting()).top - (label.top + label.height));
        form->lblInfoText()->hide();
        moveToTop(form->aniWaiting(), label.top);
        moveUp(form->picGuage(), label.height + gap);
        moveUp(form->cmdCancel(), label.height + gap);
        shrinkWindow(label.height + gap);
    });
    // Without a file the animation's space is removed likewise. Positions are read as the step
    // above left them, so the removals add up. With the label kept, 1395 + 120 = 1515 goes: the
    // gauge moves to 975, the button to 1365 and the window height to 1935.
    resumeNext([&] {
        if (!m_strAnimation.isEmpty()) {
            // A file that cannot be shown leaves the area empty: nobody waits for a message.
            form->aniWaiting()->open(m_strAnimation);
            return;
        }
        const Twips animation = form->twips(form->aniWaiting());
        const double gap = whole(form->twips(form->picGuage()).top - (animation.top + animation.height));
        form->aniWaiting()->hide();
        moveUp(form->cmdCancel(), animation.height + gap);
        moveToTop(form->picGuage(), animation.top);
        shrinkWindow(animation.height + gap);
    });
    // Equal limits, as in a new object, leave no range to measure, so the gauge is dropped. From
    // the designed layout that is 300 + 90 = 390, and the button moves up to 2490.
    resumeNext([&] {
        if (m_lngMin != m_lngMax)
            return;
        m_lngGuageVisible = 0;
        const Twips gauge = form->twips(form->picGuage());
        const double gap = whole(form->twips(form->cmdCancel()).top - (gauge.top + gauge.height));
        moveUp(form->cmdCancel(), gauge.height + gap);
        shrinkWindow(gauge.height + gap);
        form->picGuage()->hide();
    });
    // Without the button the window ends half a gap below the place where the button began. From
    // the designed layout the gap is 3450 - 3375 = 75, so the height becomes 2917.5 and the top
    // moves down by 247.5 + 37.5 = 285.
    resumeNext([&] {
        if (m_blnButton)
            return;
        const Twips button = form->twips(form->cmdCancel());
        Twips window = form->twips(form);
        const double gap = whole(window.height - (button.top + button.height));
        window.top += button.height / 2 + gap / 2;
        window.height = button.top + gap / 2;
        form->setTwips(form, window);
        form->cmdCancel()->hide();
    });

    // Draws the empty gauge before the window is shown, so it appears with 0% and not as a blank
    // area.
    resumeNext([&] { Guage(form->picGuage(), 0, m_lngGuageVisible); });
    resumeNext([&] { form->lblInfoText()->setText(m_strInfo); });
    resumeNext([&] {
        form->show();
        // The caller goes straight on with its work, so the dialog gets its first painting here.
        QCoreApplication::processEvents();
    });
}

// Also restarts the step count that Actual compares with. A new range therefore needs Min set
// again, even to the same value; Max alone keeps the last percentage of the old range.
void clsAnimation::Min(qint32 I_lngMinValue)
{
    Procedure proc("[clsAnimation] Public Property Let Min(I_lngMinValue As Long)", {{"I_lngMinValue", I_lngMinValue}});
    proc.run([&] {
        m_lngMin = I_lngMinValue;
        m_lngLastPercent = 0;
    });
}

void clsAnimation::Max(qint32 I_lngMaxValue)
{
    Procedure proc("[clsAnimation] Public Property Let Max(I_lngMaxValue As Long)", {{"I_lngMaxValue", I_lngMaxValue}});
    proc.run([&] { m_lngMax = I_lngMaxValue; });
}

void clsAnimation::Button(bool I_blnButton)
{
    Procedure proc("[clsAnimation] Public Property Let Button(I_blnButton As Boolean)", {{"I_blnButton", I_blnButton}});
    proc.run([&] { m_blnButton = I_blnButton; });
}

void clsAnimation::InfoString(const QString &I_strInfo)
{
    Procedure proc("[clsAnimation] Public Property Let InfoString(I_strInfo As String)", {{"I_strInfo", I_strInfo}});
    proc.run([&] { m_strInfo = I_strInfo; });
}

void clsAnimation::Animation(const QString &I_strFilename)
{
    Procedure proc("[clsAnimation] Public Property Let Animation(I_strFilename)", {{"I_strFilename", I_strFilename}});
    // The stored path is never empty, whatever the name, so Activate drops the animation area only
    // if this property was not set.
    proc.run([&] { m_strAnimation = ProgramFolder::path() + QStringLiteral("/AVI/") + I_strFilename + QStringLiteral(".avi"); });
}

// Redraws only when the percentage has grown by at least the interval since the last drawing,
// which keeps a tight loop from painting on every pass. With a range of zero or less it draws
// nothing and just returns the cancel flag.
bool clsAnimation::Actual(qint32 I_lngActualValue)
{
    Procedure proc("[clsAnimation] Public Function Actual(I_lngActualValue As Long) As Boolean",
                   {{"I_lngActualValue", I_lngActualValue}});
    bool result = false;
    proc.run([&] {
        const qint32 range = checked32(qint64(m_lngMax) - m_lngMin);
        if (range > 0) {
            const qint32 product = checked32(qint64(checked32(qint64(I_lngActualValue) - m_lngMin)) * 100);
            // Halves go to the even neighbour.
            const auto percent = static_cast<qint32>(std::nearbyint(double(product) / double(range)));
            if (checked32(qint64(percent) - m_lngLastPercent) >= m_lngInterval) {
                frmAnimation *form = frmAnimation::instance();
                Guage(form ? form->picGuage() : nullptr, percent, 1);
                m_lngLastPercent = percent;
                QCoreApplication::processEvents();
            }
        }
        // Read after the events have run, so a click handled just above already counts in this
        // call.
        result = m_blnCancel;
    });
    return result;
}

void clsAnimation::Guage(GaugePicture *pic, qint32 lngPercent, qint32 lngVisible)
{
    Procedure proc("[clsAnimation] Private Sub Guage(pic As Control, ByVal lngPercent As Long, ByVal lngVisible)",
                   {{"lngVisible", lngVisible}, {"lngPercent", lngPercent}, CallParam::object("pic")});
    proc.run([&] {
        if (!pic)
            return; // the dialog was never shown or is already gone
        // Values outside Min and Max may arrive here; the bar and the text stay within 0 to 100.
        lngPercent = qBound(0, lngPercent, 100);
        // Removing the border makes the canvas larger and replaces its image, so this must happen
        // before the canvas is measured and a painter is opened on it.
        if (pic->hasBorder())
            pic->setBorder(false);
        // isHidden() looks at the gauge's own state. isVisible() would be false whenever the
        // dialog itself is not shown, as in the call from Activate.
        if (lngVisible == 0 && !pic->isHidden())
            pic->hide();
        else if (lngVisible != 0 && pic->isHidden())
            pic->show();
        pic->setTag(QString::number(lngPercent));
        const QString text = QString::number(lngPercent) + u'%';

        // In pixels: one pixel is the unit.
        QImage &canvas = pic->canvas();
        const int innerWidth = canvas.width();
        const int innerHeight = canvas.height();
        const int x2 = innerWidth - 1;
        const int y2 = innerHeight - 1;
        QPainter painter(&canvas);
        painter.setFont(pic->font());
        // Wipes the previous text and bar. The XOR below relies on this fresh ground in the back
        // colour.
        painter.fillRect(QRect(QPoint(1, 1), QPoint(x2, y2)), pic->backColor());
        const QFontMetrics metrics(pic->font());
        const int textWidth = metrics.horizontalAdvance(text);
        painter.setPen(pic->foreColor());
        painter.drawText(QPoint((innerWidth - textWidth) / 2, (innerHeight - metrics.height()) / 2 + metrics.ascent()),
                         text);
        if (lngPercent > 0) {
            // Twice XOR: the covered part, text included, shows inverted against the rest.
            const QRect covered(QPoint(1, 1), QPoint(static_cast<int>(std::lround(x2 / 100.0 * lngPercent)), y2));
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            // A ground pixel is XORed with the back colour twice and ends as the fill colour:
            // 0xffffff ^ 0x000080 ^ 0xffffff = 0x000080. Black text under the bar becomes 0x000080
            // ^ 0xffffff = 0xffff7f and stays readable.
            painter.fillRect(covered, pic->fillColor());
            painter.fillRect(covered, pic->backColor());
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        // The edges are drawn last and in normal mode, so the bar neither covers nor inverts them.
        painter.setPen(QColor(0xff, 0xff, 0xff));
        painter.drawLine(x2, 1, x2, y2);
        painter.drawLine(1, y2, x2, y2);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawLine(0, 0, x2, 0);
        painter.drawLine(0, 0, 0, y2);
        painter.setPen(QColor(0xc0, 0xc0, 0xc0));
        painter.drawRect(QRect(1, 1, x2 - 2, y2 - 2));
        painter.end();
        pic->update();
    });
}

void clsAnimation::M_cmdButton_Click()
{
    Procedure proc("[clsAnimation] Private Sub M_cmdButton_Click()");
    proc.run([&] { m_blnCancel = true; });
}

void clsAnimation::Class_Terminate()
{
    Procedure proc("[clsAnimation] Private Sub Class_Terminate()");
    proc.run([&] {
        if (!m_activated)
            return; // never shown: nothing to re-enable or close
        // The pointer is null if the main window has been destroyed meanwhile. It is enabled
        // before the dialog hides, because a disabled window cannot take over the focus.
        if (m_frmMainForm)
            m_frmMainForm->setEnabled(true);
        if (frmAnimation *form = frmAnimation::instance()) {
            form->hide();
            // Lets the windows underneath repaint before the dialog is destroyed.
            QCoreApplication::processEvents();
            frmAnimation::unload();
            QCoreApplication::processEvents();
        }
    });
}
