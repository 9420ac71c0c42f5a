#pragma once

#include "ComPropertyBag.h"

#include <QList>
#include <QPair>

// An in-memory property bag. Writing a key that is already present (in any case) replaces its
// value and keeps its first spelling; keys() keeps the order of first writing.
class PropertyBag final : public ComPropertyBag
{
public:
    PropertyBag() = default;
    virtual ~PropertyBag() = default;

    QVariant read(const QString &key) const override;
    void write(const QString &key, const QVariant &value) override;

    bool contains(const QString &key) const;
    QStringList keys() const;

private:
    int indexOf(const QString &key) const;

    QList<QPair<QString, QVariant>> m_entries;
};
