/*
 * Packs text lines into one byte pool and reads single fields back out. Appending encodes a line
 * at the pool's end and records where it starts; a line ends where the next one starts or, for the
 * last, at the pool's end. Offsets and pool therefore have to change together, and comparing,
 * copying or cutting lines comes down to working on byte ranges. Field boundaries are marker bytes
 * in the text itself, so reading a field scans its line from the start.
 */
#include "LineStore.h"

#include <algorithm>
#include <cstring>

void LineStore::clear()
{
    // The capacity stays: a grid is refilled at every refresh, mostly with as many lines again.
    m_pool.clear();
    m_offsets.clear();
}

void LineStore::release()
{
    // Swapping with an empty temporary frees the buffer when the temporary dies at the end of the
    // statement.
    decltype(m_pool)().swap(m_pool);
    decltype(m_offsets)().swap(m_offsets);
}

void LineStore::copyPrefix(const LineStore &other, std::size_t lines)
{
    lines = std::min(lines, other.size());
    // The last line has no following offset, so a full copy takes its byte count from the pool.
    // The offsets stay valid unchanged because both prefixes start at byte 0.
    const std::size_t bytes = lines == other.size() ? other.m_pool.size() : std::size_t(other.m_offsets[lines]);
    m_pool.assign(other.m_pool.begin(), other.m_pool.begin() + std::ptrdiff_t(bytes));
    m_offsets.assign(other.m_offsets.begin(), other.m_offsets.begin() + std::ptrdiff_t(lines));
}

void LineStore::truncate(std::size_t lines)
{
    if (lines >= m_offsets.size())
        return;
    // The start of the first dropped line is the number of bytes to keep; it is read before the
    // offsets are cut.
    m_pool.resize(std::size_t(m_offsets[lines]));
    m_offsets.resize(lines);
}

bool LineStore::sameLine(std::size_t line, const LineStore &other, std::size_t otherLine) const
{
    // A line out of range equals nothing, not even another missing line.
    if (line >= size() || otherLine >= other.size())
        return false;
    const std::size_t begin = m_offsets[line];
    const std::size_t length = lineEnd(line) - begin;
    const std::size_t otherBegin = other.m_offsets[otherLine];
    return other.lineEnd(otherLine) - otherBegin == length
        && std::memcmp(m_pool.data() + begin, other.m_pool.data() + otherBegin, length) == 0;
}

void LineStore::swap(LineStore &other) noexcept
{
    // The cached separator is not exchanged: append checks it against its argument on every call.
    m_pool.swap(other.m_pool);
    m_offsets.swap(other.m_offsets);
}

void LineStore::reserve(std::size_t lines, std::size_t bytes)
{
    m_offsets.reserve(lines);
    m_pool.reserve(bytes);
}

void LineStore::append(const QString &line, const QString &separator, int fieldCount)
{
    // The whole line is encoded straight into the pool and cut into fields there: one pass and
    // no allocation per field. A refresh of the event log appends a million lines.
    const std::size_t at = m_pool.size();
    m_offsets.push_back(at);
    // Grows the pool by the most the encoder may need; the surplus is cut off once the real end is
    // known.
    m_pool.resize(at + std::size_t(m_encoder.requiredSpace(line.size())));
    char *const begin = m_pool.data() + at;
    char *end = m_encoder.appendToBuffer(begin, line);
    std::replace(begin, end, Unit, ' ');

    if (separator != m_separator) {
        m_separator = separator;
        m_separatorUtf8 = separator.toUtf8();
    }
    const qsizetype sepSize = m_separatorUtf8.size();
    int fields = 1;
    char *from = begin;
    // With "||" and two fields, "a||b||c" becomes a, marker, "b||c": the search stops at the field
    // limit. An empty separator leaves the whole line in the first field.
    while (fields < fieldCount && sepSize > 0) {
        char *hit = std::search(from, end, m_separatorUtf8.cbegin(), m_separatorUtf8.cend());
        if (hit == end)
            break;
        *hit = Unit;
        // The marker takes one byte, so the rest of a longer separator is closed up.
        if (sepSize > 1) {
            std::memmove(hit + 1, hit + sepSize, std::size_t(end - (hit + sepSize)));
            end -= sepSize - 1;
        }
        from = hit + 1;
        ++fields;
    }
    m_pool.resize(std::size_t(end - m_pool.data()));
    // One marker per missing field: "a" with three fields is stored as "a" and two markers.
    if (fields < fieldCount)
        m_pool.insert(m_pool.end(), std::size_t(fieldCount - fields), Unit);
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
        // The line ran out before the wanted field began.
        if (start == end)
            return QString();
        ++start;
    }
    std::size_t stop = start;
    while (stop < end && m_pool[stop] != Unit)
        ++stop;
    return QString::fromUtf8(m_pool.data() + start, static_cast<qsizetype>(stop - start));
}
