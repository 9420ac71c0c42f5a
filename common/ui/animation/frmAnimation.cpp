/*
 * Builds the one waiting window with its four controls and keeps their positions in m_twips, from
 * which the pixel geometry is derived. load() creates and centres the window on first use, a
 * static QPointer holds it, and unload() deletes it. Moves have to go through setTwips, which
 * stores the position and applies it at once; a geometry set directly on a widget would be unknown
 * to the table and lost at the next setTwips.
 */
#include "frmAnimation.h"

#include "AnimationControl.h"
#include "GaugePicture.h"
#include "Procedure.h"
#include "FormOnTop.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace {

QPointer<frmAnimation> &loaded()
{
    static QPointer<frmAnimation> window;
    return window;
}

int pixels(double twips)
{
    // Halves round away from zero: 2917.5 twips are 194.5 pixels and become 195.
    return static_cast<int>(std::lround(twips / frmAnimation::TwipsPerPixel));
}

}

frmAnimation *frmAnimation::instance()
{
    return loaded().data();
}

frmAnimation &frmAnimation::load()
{
    if (!loaded()) {
        loaded() = new frmAnimation;
        // The pointer is stored before Form_Load runs, so a call to instance() or load() from
        // there finds this window and does not make a second one.
        loaded()->Form_Load();
    }
    return *loaded();
}

void frmAnimation::unload()
{
    // Deleting null does nothing, so no window needs to be loaded. The QPointer clears itself, and
    // the next load() starts again from the designed layout.
    delete loaded().data();
}

frmAnimation::frmAnimation()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      m_lblInfoText(new QLabel(this)),
      m_aniWaiting(new AnimationControl(this)),
      m_picGuage(new GaugePicture(this)),
      m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmAnimation"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_lblInfoText->setObjectName(QStringLiteral("lblInfoText"));
    m_lblInfoText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_lblInfoText->setWordWrap(true);
    m_lblInfoText->setTextFormat(Qt::PlainText);
    m_aniWaiting->setObjectName(QStringLiteral("aniWaiting"));
    m_aniWaiting->setAutoPlay(true);
    m_aniWaiting->setCenter(true);
    m_picGuage->setObjectName(QStringLiteral("picGuage"));
    m_picGuage->setBackColor(Qt::white);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    place(this, 0, 0, DesignedWidth, DesignedHeight);
    place(m_lblInfoText, 300, 210, 5295, 645);
    place(m_aniWaiting, 255, 975, 5325, 1395);
    place(m_picGuage, 255, 2490, 5325, 300);
    place(m_cmdCancel, 2280, 2880, 1215, 495);
}

void frmAnimation::Form_Load()
{
    Procedure proc("[frmAnimation] Private Sub Form_Load()");
    proc.run([&] {
        Twips window = twips(this);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // The offset counts when the usable area does not begin at zero, for example beside a
            // docked panel. On an area 1920 pixels wide from zero, left is (28800 - 5835) / 2 =
            // 11482.5 twips.
            window.left = area.left() * double(TwipsPerPixel) + (area.width() * double(TwipsPerPixel) - window.width) / 2;
            window.top = area.top() * double(TwipsPerPixel) + (area.height() * double(TwipsPerPixel) - window.height) / 2;
        }
        setTwips(this, window);
        FormOnTop(this, true);
    });
}

frmAnimation::Twips frmAnimation::twips(const QWidget *control) const
{
    // A control that was never placed yields all zeros.
    return m_twips.value(control);
}

void frmAnimation::setTwips(QWidget *control, const Twips &position)
{
    m_twips.insert(control, position);
    apply(control);
}

void frmAnimation::place(QWidget *control, double left, double top, double width, double height)
{
    setTwips(control, Twips{left, top, width, height});
}

void frmAnimation::apply(QWidget *control)
{
    const Twips &t = m_twips[control];
    const QRect geometry(pixels(t.left), pixels(t.top), pixels(t.width), pixels(t.height));
    // The fixed size must follow first, as setGeometry cannot take the window beyond its old
    // minimum and maximum.
    if (control == this)
        setFixedSize(geometry.size());
    control->setGeometry(geometry);
}
