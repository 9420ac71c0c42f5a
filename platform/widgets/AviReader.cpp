/*
 * Turns the bytes of an AVI file into a list of RGB images, or into a text saying why it was
 * refused. readFile() loads the file and hands it to parse(), where parseMovie() walks the RIFF
 * chunks, gathers the stream format and the frame chunks, checks them against the limits and only
 * then lets decode() build the pictures. A broken rule is thrown as a Failure from wherever it is
 * found, and parse() turns it into the result's error text. Chunks are kept as offsets into the
 * file's bytes, not as copies.
 */
#include "AviReader.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A bounds-checked window on the file's bytes. Offsets are qint64 so no size read from the
// file (32-bit unsigned) can wrap an addition.
class Bytes
{
public:
    // Keeps a pointer into the array without copying it, so the array must outlive this object and
    // stay unchanged.
    Bytes(const QByteArray &data) : m_data(reinterpret_cast<const uchar *>(data.constData())), m_size(data.size()) {}

    qint64 size() const { return m_size; }
    bool has(qint64 offset, qint64 count) const { return offset >= 0 && count >= 0 && offset <= m_size - count; }
    // Neither this nor the other readers check the offset; callers compare the size of the
    // enclosing chunk with what they are about to read first.
    quint32 u32(qint64 offset) const
    {
        const uchar *p = m_data + offset;
        // Put together byte by byte, lowest first, so the result depends neither on the machine's
        // byte order nor on the alignment of the offset.
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    qint32 i32(qint64 offset) const { return static_cast<qint32>(u32(offset)); }
    quint16 u16(qint64 offset) const
    {
        const uchar *p = m_data + offset;
        return static_cast<quint16>(p[0] | p[1] << 8);
    }
    bool fourcc(qint64 offset, const char *code) const { return std::memcmp(m_data + offset, code, 4) == 0; }
    const uchar *at(qint64 offset) const { return m_data + offset; }

private:
    const uchar *m_data;
    qint64 m_size;
};

struct Chunk
{
    qint64 id = 0;      // offset of the four-character code
    qint64 payload = 0; // offset of the data
    qint64 size = 0;
};

struct Failure
{
    QString text;
};

// Being noreturn, it lets a check stand as a plain if: the code after it can rely on the condition
// without an else or a return value.
[[noreturn]] void fail(const QString &text)
{
    throw Failure{text};
}

// Bytes outside printable ASCII become "?", since a corrupt file can hold anything where a chunk
// code is expected and the text ends up in an error message.
QString fourccText(const Bytes &bytes, qint64 offset)
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        const uchar c = *bytes.at(offset + i);
        text += (c >= 0x20 && c < 0x7f) ? QChar(char16_t(c)) : QChar(u'?');
    }
    return text;
}

// The chunks between `begin` and `end`. A chunk that claims more bytes than its parent holds
// is an error; a missing pad byte after the last chunk is tolerated.
QList<Chunk> chunksIn(const Bytes &bytes, qint64 begin, qint64 end)
{
    QList<Chunk> chunks;
    qint64 pos = begin;
    // A rest of fewer than eight bytes cannot hold a code and a size and is ignored.
    while (end - pos >= 8) {
        Chunk chunk;
        chunk.id = pos;
        chunk.size = bytes.u32(pos + 4);
        chunk.payload = pos + 8;
        if (chunk.size > end - chunk.payload)
            fail(QStringLiteral("The chunk '") + fourccText(bytes, pos) + QStringLiteral("' at byte ")
                 + QString::number(pos) + QStringLiteral(" runs past the end of the file (truncated or corrupt)."));
        chunks.append(chunk);
        // Chunks start at even distances, so a payload of 5 bytes takes 6. When the last pad byte
        // is missing, pos lands one past the end; the signed difference in the loop condition is
        // then -1 and the loop stops.
        pos = chunk.payload + chunk.size + (chunk.size & 1);
    }
    return chunks;
}

// The list type is the first four bytes of the payload, hence the size check before it is read.
// For the same reason callers look for a list's children from payload + 4.
bool isList(const Bytes &bytes, const Chunk &chunk, const char *type)
{
    return bytes.fourcc(chunk.id, "LIST") && chunk.size >= 4 && bytes.fourcc(chunk.payload, type);
}

// Holds the stream's values as the file states them. Size, depth and compression are judged by
// parseMovie() once all lists are read; until then they can be out of range. A negative height
// means that the rows are stored top row first.
struct StreamFormat
{
    bool seen = false;
    bool video = false;
    quint32 scale = 0;
    quint32 rate = 0;
    qint32 width = 0;
    qint32 height = 0;
    int bitCount = 0;
    quint32 compression = 0;
    QList<QRgb> palette;
};

void readVideoFormat(const Bytes &bytes, const Chunk &strf, StreamFormat &format)
{
    if (strf.size < 40)
        fail(QStringLiteral("The video format is too short."));
    const quint32 headerSize = bytes.u32(strf.payload);
    // The header may be longer than the 40 bytes read here. The palette starts behind its stated
    // size, so that size must stay within the chunk, or the space computed for the palette would
    // be negative.
    if (headerSize < 40 || headerSize > strf.size)
        fail(QStringLiteral("The video format has an invalid header size."));
    format.width = bytes.i32(strf.payload + 4);
    format.height = bytes.i32(strf.payload + 8);
    format.bitCount = bytes.u16(strf.payload + 14);
    format.compression = bytes.u32(strf.payload + 16);
    const quint32 colorsUsed = bytes.u32(strf.payload + 32);
    if (format.bitCount != 8)
        return;
    const qint64 available = (strf.size - headerSize) / 4;
    qint64 colors = colorsUsed;
    // Zero stands for a full palette, but here it is taken as what the chunk really holds: 64
    // bytes behind the header give 16 colours.
    if (colors == 0)
        colors = std::min<qint64>(256, available);
    if (colors > 256)
        fail(QStringLiteral("The palette has more than 256 colours."));
    if (colors > available)
        fail(QStringLiteral("The palette is truncated."));
    const qint64 start = strf.payload + headerSize;
    for (qint64 i = 0; i < colors; ++i) {
        const uchar *p = bytes.at(start + i * 4);
        // Entries are stored blue, green, red and an unused byte.
        format.palette.append(qRgb(p[2], p[1], p[0]));
    }
    // Pixel bytes index the palette without a further check. Filling it up to 256 entries with
    // black gives each possible byte value an entry.
    while (format.palette.size() < 256)
        format.palette.append(qRgb(0, 0, 0));
}

void readStreamList(const Bytes &bytes, const Chunk &strl, StreamFormat &format)
{
    if (format.seen)
        fail(QStringLiteral("The file has more than one stream; only a silent video can be played."));
    format.seen = true;
    bool haveHeader = false;
    bool haveFormat = false;
    for (const Chunk &chunk : chunksIn(bytes, strl.payload + 4, strl.payload + strl.size)) {
        if (bytes.fourcc(chunk.id, "strh")) {
            if (chunk.size < 48)
                fail(QStringLiteral("The stream header is too short."));
            format.video = bytes.fourcc(chunk.payload, "vids");
            // Sound gets its own message here; other kinds of stream are refused after the loop.
            if (bytes.fourcc(chunk.payload, "auds"))
                fail(QStringLiteral("The file has a sound stream; only a silent video can be played."));
            format.scale = bytes.u32(chunk.payload + 20);
            format.rate = bytes.u32(chunk.payload + 24);
            haveHeader = true;
        } else if (bytes.fourcc(chunk.id, "strf")) {
            // Only the header tells whether this is video, and without that the format's layout is
            // unknown.
            if (!haveHeader)
                fail(QStringLiteral("The stream format comes before its header."));
            if (format.video)
                readVideoFormat(bytes, chunk, format);
            haveFormat = true;
        }
    }
    if (!haveHeader || !haveFormat)
        fail(QStringLiteral("The stream description is incomplete."));
    if (!format.video)
        fail(QStringLiteral("The stream is not a video stream."));
}

// Frames lie directly in the movie list or one level down in "rec " lists. Lists nested deeper are
// not followed, which bounds the recursion however the file is built.
void collectFrames(const Bytes &bytes, const Chunk &list, int depth, QList<Chunk> &frames)
{
    for (const Chunk &chunk : chunksIn(bytes, list.payload + 4, list.payload + list.size)) {
        if (isList(bytes, chunk, "rec ") && depth == 0) {
            collectFrames(bytes, chunk, depth + 1, frames);
            continue;
        }
        const uchar *id = bytes.at(chunk.id);
        // Takes both codes for stream 0, "00db" and "00dc", whatever the compression; other chunks
        // in the list are skipped.
        if (id[0] == '0' && id[1] == '0' && ((id[2] == 'd' && id[3] == 'b') || (id[2] == 'd' && id[3] == 'c'))) {
            frames.append(chunk);
            if (frames.size() > AviReader::MaxFrames)
                fail(QStringLiteral("The file has more than %1 frames.").arg(AviReader::MaxFrames));
        }
    }
}

// The main header's period comes first, then the stream's scale / rate, then a fixed 100 ms. A
// period of 40000 gives 40 ms; a period of 0 with scale 1001 and rate 30000 gives 33 ms.
int frameInterval(quint32 microSecPerFrame, const StreamFormat &format)
{
    double us = microSecPerFrame;
    if (us <= 0 && format.rate > 0 && format.scale > 0)
        us = double(format.scale) * 1e6 / double(format.rate);
    if (us <= 0)
        return 100;
    return static_cast<int>(std::clamp(std::lround(us / 1000.0), 10L, 10000L));
}

// The canvas has its bottom row first and the image its top row, so the rows are flipped: at
// height 3, image row 0 comes from canvas row 2.
QImage imageFromIndices(const QByteArray &canvas, int width, int height, const QList<QRgb> &palette)
{
    QImage image(width, height, QImage::Format_RGB32);
    const auto *indices = reinterpret_cast<const uchar *>(canvas.constData());
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *row = indices + qint64(height - 1 - y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = palette.at(row[x]);
    }
    return image;
}

AviMovie decode(const Bytes &bytes, const StreamFormat &format, const QList<Chunk> &frames, quint32 microSecPerFrame)
{
    AviMovie movie;
    movie.width = format.width;
    movie.height = std::abs(format.height);
    movie.bitCount = format.bitCount;
    movie.compression = format.compression;
    movie.frameIntervalMs = frameInterval(microSecPerFrame, format);
    const int width = movie.width;
    const int height = movie.height;
    const bool topDown = format.height < 0;
    // Uncompressed rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits,
    // rounded up to 4 words, or 16 bytes.
    const qint64 stride = ((qint64(width) * format.bitCount + 31) / 32) * 4;
    // Declared outside the loop because RLE8 frames build on each other: a frame may encode only
    // the pixels that changed and leaves the others as the frame before drew them.
    QByteArray canvas(qint64(width) * height, '\0'); // palette indices, bottom row first

    for (int n = 0; n < frames.size(); ++n) {
        const Chunk &chunk = frames.at(n);
        // An empty first frame has nothing to repeat and goes on: uncompressed it fails as too
        // short, as RLE8 it shows the canvas filled with index 0.
        if (chunk.size == 0 && !movie.frames.isEmpty()) { // a dropped frame repeats the last one
            movie.frames.append(movie.frames.constLast());
            continue;
        }
        if (format.compression == AviReader::BiRle8) {
            QString error;
            const QByteArray data(reinterpret_cast<const char *>(bytes.at(chunk.payload)), chunk.size);
            if (!AviReader::decodeRle8(data, width, height, canvas, error))
                fail(QStringLiteral("Frame %1: %2").arg(n + 1).arg(error));
            movie.frames.append(imageFromIndices(canvas, width, height, format.palette));
            continue;
        }
        // Covers the whole picture at once, so the row pointers below need no check of their own.
        // Surplus bytes are ignored.
        if (chunk.size < stride * height)
            fail(QStringLiteral("Frame %1 is shorter than its picture.").arg(n + 1));
        const uchar *bits = bytes.at(chunk.payload);
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const uchar *row = bits + stride * (topDown ? y : height - 1 - y);
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            if (format.bitCount == 8) {
                for (int x = 0; x < width; ++x)
                    line[x] = format.palette.at(row[x]);
            } else {
                for (int x = 0; x < width; ++x)
                    line[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            }
        }
        movie.frames.append(image);
    }
    return movie;
}

AviMovie parseMovie(const Bytes &bytes)
{
    if (bytes.size() < 12 || !bytes.fourcc(0, "RIFF") || !bytes.fourcc(8, "AVI "))
        fail(QStringLiteral("The file is not an AVI file."));
    // The stated size leaves out the eight bytes of the code and the size itself: 100 means a file
    // of 108 bytes. Bytes behind that end are ignored.
    const qint64 riffSize = bytes.u32(4);
    if (riffSize < 4 || riffSize > bytes.size() - 8)
        fail(QStringLiteral("The file is truncated: its header announces %1 bytes, %2 are present.")
                 .arg(riffSize + 8)
                 .arg(bytes.size()));

    bool haveMainHeader = false;
    quint32 microSecPerFrame = 0;
    StreamFormat format;
    bool haveMovie = false;
    QList<Chunk> frames;
    // Starts behind the "AVI " code. Header and movie lists may come in either order, since what
    // they must contain is checked after the loop; chunks of other kinds, such as an index, are
    // passed over.
    for (const Chunk &chunk : chunksIn(bytes, 12, 8 + riffSize)) {
        if (isList(bytes, chunk, "hdrl")) {
            for (const Chunk &part : chunksIn(bytes, chunk.payload + 4, chunk.payload + chunk.size)) {
                if (bytes.fourcc(part.id, "avih")) {
                    if (part.size < 40)
                        fail(QStringLiteral("The main header is too short."));
                    microSecPerFrame = bytes.u32(part.payload);
                    haveMainHeader = true;
                } else if (isList(bytes, part, "strl")) {
                    readStreamList(bytes, part, format);
                }
            }
        } else if (isList(bytes, chunk, "movi")) {
            if (haveMovie)
                fail(QStringLiteral("The file has more than one movie list."));
            haveMovie = true;
            collectFrames(bytes, chunk, 0, frames);
        }
    }
    if (!haveMainHeader)
        fail(QStringLiteral("The file has no main header."));
    if (!format.seen)
        fail(QStringLiteral("The file has no video stream."));
    // Has to come before the size arithmetic below. The lower bound on the height also keeps the
    // smallest 32-bit value, which has no positive counterpart, away from std::abs().
    if (format.width < 1 || format.width > AviReader::MaxDimension || format.height == 0
        || format.height < -AviReader::MaxDimension || format.height > AviReader::MaxDimension)
        fail(QStringLiteral("The picture size %1 x %2 is not supported.").arg(format.width).arg(format.height));
    const bool rgb = format.compression == AviReader::BiRgb && (format.bitCount == 8 || format.bitCount == 24);
    // RLE8 data build the picture from the bottom row up, so a negative height is refused with it.
    const bool rle = format.compression == AviReader::BiRle8 && format.bitCount == 8 && format.height > 0;
    if (!rgb && !rle)
        fail(QStringLiteral("The video format (compression %1, %2 bits per pixel) is not supported; "
                            "only uncompressed 8 or 24 bit and RLE8 can be played.")
                 .arg(format.compression)
                 .arg(format.bitCount));
    if (!haveMovie || frames.isEmpty())
        fail(QStringLiteral("The file contains no frames."));
    // Counts four bytes per pixel as in the finished images, before one is allocated. At 640 x 480
    // a frame takes 1228800 bytes, so 218 frames pass and 219 are refused. Dropped frames count in
    // full.
    const qint64 decoded = qint64(format.width) * std::abs(format.height) * 4 * frames.size();
    if (decoded > AviReader::MaxDecodedBytes)
        fail(QStringLiteral("The animation is too large to be shown."));
    return decode(bytes, format, frames, microSecPerFrame);
}

}

namespace AviReader {

// The canvas must hold width * height bytes on entry: writes go through a raw pointer and are held
// to the frame's bounds, not to the array's size. Pixels that no command touches keep their index,
// and after a failure the canvas keeps what was drawn so far.
bool decodeRle8(const QByteArray &data, int width, int height, QByteArray &canvas, QString &error)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const qint64 size = data.size();
    auto *pixels = reinterpret_cast<uchar *>(canvas.data());
    qint64 x = 0;
    qint64 y = 0; // bottom row is 0
    const auto put = [&](uchar index) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[y * width + x] = index;
        // Moves on outside the frame too, so a run that is too long does not wrap into the next
        // row: at width 4, a run of 6 from x 0 draws four pixels and drops two.
        ++x;
    };
    qint64 pos = 0;
    // Every pass consumes at least two bytes, so the loop ends with the data.
    while (pos + 2 <= size) {
        const uchar count = p[pos];
        const uchar value = p[pos + 1];
        pos += 2;
        // A count above zero repeats one index: the bytes 3 7 draw three pixels of index 7. A
        // count of zero makes the second byte a command.
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (pos + 2 > size) {
                error = QStringLiteral("the RLE8 data end inside a position jump.");
                return false;
            }
            // Both distances are unsigned, so a jump goes right and up only; the pixels passed
            // over stay as they are.
            x += p[pos];
            y += p[pos + 1];
            pos += 2;
            break;
        default: { // absolute run, padded to an even length
            const qint64 run = value;
            if (pos + run > size) {
                error = QStringLiteral("the RLE8 data end inside a literal run.");
                return false;
            }
            for (qint64 i = 0; i < run; ++i)
                put(p[pos + i]);
            // A run of 3 takes 4 bytes. Only the run itself was checked above, so with the pad
            // byte missing pos ends one past the data.
            pos += run + (run & 1);
            break;
        }
        }
    }
    // Catches a single byte left over as well as an odd last run without its pad byte.
    if (pos != size) {
        error = QStringLiteral("the RLE8 data end inside a command.");
        return false;
    }
    return true; // data ended without an end-of-bitmap mark: the frame is complete as drawn
}

AviReadResult parse(const QByteArray &data)
{
    AviReadResult result;
    try {
        result.movie = parseMovie(Bytes(data));
        // Reached only when parseMovie() returned, so a refused file leaves the movie in its empty
        // default state.
        result.ok = true;
    } catch (const Failure &failure) {
        result.error = failure.text;
    } catch (const std::bad_alloc &) {
        result.error = QStringLiteral("Not enough memory to decode the animation.");
    }
    return result;
}

AviReadResult readFile(const QString &fileName)
{
    AviReadResult result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("The file '") + fileName + QStringLiteral("' cannot be opened: ")
            + file.errorString();
        return result;
    }
    if (file.size() > MaxFileBytes) {
        result.error = QStringLiteral("The file '") + fileName + QStringLiteral("' is too large for an animation.");
        return result;
    }
    const QByteArray data = file.read(MaxFileBytes + 1);
    // A failed read also yields an array, which parse() would report as a bad AVI and hide the
    // real cause.
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("The file '") + fileName + QStringLiteral("' cannot be read: ")
            + file.errorString();
        return result;
    }
    result = parse(data);
    if (!result.ok)
        result.error = QStringLiteral("'") + fileName + QStringLiteral("': ") + result.error;
    return result;
}

}
