/*
 * Keeps the pairs in a list that each lookup scans from the front through indexOf(), so the cost
 * of a read or write grows with the number of keys.
 */
#include "PropertyBag.h"

#include <QStringList>

QVariant PropertyBag::read(const QString &key) const
{
    const int i = indexOf(key);
    // A missing key gives an invalid QVariant; contains() tells it from a stored invalid one.
    return i < 0 ? QVariant() : m_entries.at(i).second;
}

void PropertyBag::write(const QString &key, const QVariant &value)
{
    const int i = indexOf(key);
    if (i < 0)
        m_entries.append({key, value});
    else
        m_entries[i].second = value;
}

bool PropertyBag::contains(const QString &key) const
{
    return indexOf(key) >= 0;
}

QStringList PropertyBag::keys() const
{
    QStringList result;
    for (const auto &entry : m_entries)
        result.append(entry.first);
    return result;
}

int PropertyBag::indexOf(const QString &key) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
