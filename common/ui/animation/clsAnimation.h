#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class GaugePicture;
class QPushButton;
class QWidget;

// The waiting dialog during a long operation. Set the properties, call Activate (which
// disables the main window and shows frmAnimation without a modal wait), report progress with
// Actual (true once Cancel was clicked) and destroy the object to close the dialog:
//
//   clsAnimation animation;
//   animation.InfoString(QStringLiteral("Meldungen werden geladen ..."));
//   animation.Animation(QStringLiteral("Build"));
//   animation.Min(0);
//   animation.Max(count);
//   animation.Activate(mainWindow);
//   for (qint32 i = 1; i <= count; ++i) {
//       if (animation.Actual(i))
//           break;
//       ...
//   }
//
// Activate, Actual and the destructor let pending events run, so timers and clicks elsewhere
// may be handled inside the caller's loop.
class clsAnimation : public QObject
{
    Q_OBJECT

public:
    clsAnimation();
    ~clsAnimation() override;
    clsAnimation(const clsAnimation &) = delete;
    clsAnimation &operator=(const clsAnimation &) = delete;

    void Activate(QWidget *I_frmMainForm, qint32 I_lngInterval = 1);
    void Min(qint32 I_lngMinValue);
    void Max(qint32 I_lngMaxValue);
    void Button(bool I_blnButton);
    void InfoString(const QString &I_strInfo);
    // The file <program folder>/AVI/<name>.avi.
    void Animation(const QString &I_strFilename);
    bool Actual(qint32 I_lngActualValue);

    // Inspection.
    const QString &animationFile() const { return m_strAnimation; }
    qint32 lastPercent() const { return m_lngLastPercent; }
    bool cancelled() const { return m_blnCancel; }

private:
    void Guage(GaugePicture *pic, qint32 lngPercent, qint32 lngVisible);
    void M_cmdButton_Click();
    void Class_Terminate();

    qint32 m_lngMin = 0;
    qint32 m_lngMax = 0;
    qint32 m_lngInterval = 1;
    QString m_strAnimation;
    QString m_strInfo;
    qint32 m_lngGuageVisible = 1;
    bool m_blnButton = true;
    bool m_blnCancel = false;
    qint32 m_lngLastPercent = 0;
    bool m_activated = false;
    QPointer<QWidget> m_frmMainForm;
    QPointer<QPushButton> M_cmdButton;
};
