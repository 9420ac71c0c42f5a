#pragma once

#include "ComTypes.h"
#include "OvTimerInterface.h"

#include <QObject>
#include <QString>

class ComPropertyBag;

// An ovTimer control created through the class registry of the program folder, for a window
// that hosts it. Property errors throw RuntimeError to the code that set the property.
// OnTimer is emitted on the creating thread, which must run an event loop.
class TimerControl : public QObject, private IOvTimerEvents
{
    Q_OBJECT

public:
    // Throws RuntimeError (CannotCreateObject) when the control is not registered or its
    // library cannot be loaded.
    explicit TimerControl(QObject *parent = nullptr);
    TimerControl(const QString &progIdOrClassId, QObject *parent);
    ~TimerControl() override;

    qint32 seconds() const;
    void setSeconds(qint32 value);
    bool enabled() const;
    void setEnabled(bool value);

    void initProperties();
    void readProperties(const ComPropertyBag &bag);
    void writeProperties(ComPropertyBag &bag) const;

signals:
    void OnTimer();
    void propertyChanged(const QString &name);

private:
    void onTimer() override;
    void onPropertyChanged(const char *name) override;

    Com::Ptr<IOvTimer> m_control;
};
