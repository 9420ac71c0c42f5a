#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class AnimationControl;
class GaugePicture;
class QLabel;
class QPushButton;

// The waiting dialog's window: info text, animation, progress gauge and Cancel, without a
// title bar, topmost. One per program: load() makes it (hidden, centred on the screen),
// unload() destroys it. clsAnimation arranges and shows it.
//
// Positions are kept in twips (15 per pixel) as designed and applied to the widgets at once,
// so the arrangement never drifts by pixel rounding. The window's top and height are those of
// its inner area; the window system adds the border.
class frmAnimation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TwipsPerPixel = 15;
    static constexpr double DesignedWidth = 5835;
    static constexpr double DesignedHeight = 3450;

    struct Twips
    {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
    };

    // The loaded window, or null.
    static frmAnimation *instance();
    // The window, loading it first when needed.
    static frmAnimation &load();
    static void unload();

    QLabel *lblInfoText() const { return m_lblInfoText; }
    AnimationControl *aniWaiting() const { return m_aniWaiting; }
    GaugePicture *picGuage() const { return m_picGuage; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    // Position and size of a control, or of the window itself (`this`), in twips.
    Twips twips(const QWidget *control) const;
    void setTwips(QWidget *control, const Twips &position);

private:
    frmAnimation();
    void Form_Load();
    void place(QWidget *control, double left, double top, double width, double height);
    void apply(QWidget *control);

    QLabel *m_lblInfoText;
    AnimationControl *m_aniWaiting;
    GaugePicture *m_picGuage;
    QPushButton *m_cmdCancel;
    QHash<const QWidget *, Twips> m_twips;
};
