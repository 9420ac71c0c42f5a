#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Leaves new elements uninitialised: the pool is grown by the most a line could take and cut
// back to what it took, and zeroing the slack first would be wasted.
template <typename T>
struct UninitialisedAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept {}
    template <typename U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// Lines of a grid kept as UTF-8 in one pool, fields split only when a line is shown. An event log
// of a million rows then costs little more than its text.
class LineStore
{
public:
    void clear();
    // Gives the memory back (clear() keeps it for the next filling).
    void release();
    void reserve(std::size_t lines, std::size_t bytes);
    // The first `lines` lines of `other`, in place of these.
    void copyPrefix(const LineStore &other, std::size_t lines);
    // Keeps the first `lines` lines.
    void truncate(std::size_t lines);
    std::size_t textBytes() const { return m_pool.size(); }
    bool sameLines(const LineStore &other) const { return m_offsets == other.m_offsets && m_pool == other.m_pool; }
    bool sameLine(std::size_t line, const LineStore &other, std::size_t otherLine) const;
    void swap(LineStore &other) noexcept;
    // Stores the fields of `line` split at `separator`, at most `fieldCount` of them (surplus text
    // stays in the last field); missing fields are empty.
    void append(const QString &line, const QString &separator, int fieldCount);
    std::size_t size() const { return m_offsets.size(); }
    QString field(std::size_t line, int field) const;
    std::size_t bytes() const { return m_pool.capacity() + m_offsets.capacity() * sizeof(std::uint64_t); }

private:
    std::size_t lineEnd(std::size_t line) const
    {
        return line + 1 < m_offsets.size() ? std::size_t(m_offsets[line + 1]) : m_pool.size();
    }

    // Fields inside a line are separated by the unit separator, which a grid line never holds.
    static constexpr char Unit = '\x1f';
    std::vector<char, UninitialisedAllocator<char>> m_pool;
    std::vector<std::uint64_t> m_offsets; // start of each line in m_pool
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QString m_separator;
    QByteArray m_separatorUtf8;
};
