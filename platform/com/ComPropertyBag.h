#pragma once

#include <QString>
#include <QVariant>

// Saved properties of a control, handed to it for the duration of one call. Keys are matched
// without regard to case.
class ComPropertyBag
{
public:
    // An invalid QVariant when the key is missing.
    virtual QVariant read(const QString &key) const = 0;
    virtual void write(const QString &key, const QVariant &value) = 0;

protected:
    virtual ~ComPropertyBag() = default;
};
