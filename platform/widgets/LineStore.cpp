#include "LineStore.h"

#include <algorithm>

void LineStore::clear()
{
    // The capacity stays: a grid is refilled at every refresh, mostly with as many lines again.
    m_pool.clear();
    m_offsets.clear();
}

void LineStore::reserve(std::size_t lines, std::size_t bytes)
{
    m_offsets.reserve(lines);
    m_pool.reserve(bytes);
}

void LineStore::append(const QString &line, const QString &separator, int fieldCount)
{
    m_offsets.push_back(m_pool.size());
    qsizetype from = 0;
    for (int f = 0; f < fieldCount; ++f) {
        if (f > 0)
            m_pool.push_back(Unit);
        if (from > line.size())
            continue;
        qsizetype to = (f + 1 < fieldCount && !separator.isEmpty()) ? line.indexOf(separator, from) : -1;
        if (to < 0)
            to = line.size();
        const QByteArray utf8 = QStringView(line).mid(from, to - from).toUtf8();
        const std::size_t at = m_pool.size();
        m_pool.insert(m_pool.end(), utf8.cbegin(), utf8.cend());
        std::replace(m_pool.begin() + std::ptrdiff_t(at), m_pool.end(), Unit, ' ');
        from = to == line.size() ? line.size() + 1 : to + separator.size();
    }
}

QString LineStore::field(std::size_t line, int field) const
{
    if (line >= m_offsets.size())
        return QString();
    const std::size_t end = line + 1 < m_offsets.size() ? m_offsets[line + 1] : m_pool.size();
    std::size_t start = m_offsets[line];
    for (int f = 0; f < field; ++f) {
        while (start < end && m_pool[start] != Unit)
            ++start;
        if (start == end)
            return QString();
        ++start;
    }
    std::size_t stop = start;
    while (stop < end && m_pool[stop] != Unit)
        ++stop;
    return QString::fromUtf8(m_pool.data() + start, static_cast<qsizetype>(stop - start));
}
