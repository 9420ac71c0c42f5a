/*
 * Builds a complete AVI file in memory from frames that are encoded already. write() fills the
 * headers field by field and nests the chunks from the inside out, because each chunk's size
 * stands before its data, then adds the frames and their index. packRows() and encodeRle8()
 * produce frame payloads for it from pixels given top row first. write() does not check that a
 * payload fits the movie's size or format.
 */
#include "AviWriter.h"

#include <cstdlib>

namespace {

void putU32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

void putU16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

QByteArray chunk(const char *id, const QByteArray &payload)
{
    QByteArray out(id, 4);
    // The size leaves out the pad byte: a payload of 5 is recorded as 5 but makes a chunk of 14
    // bytes.
    putU32(out, quint32(payload.size()));
    out += payload;
    if (payload.size() & 1)
        out.append('\0');
    return out;
}

QByteArray list(const char *type, const QByteArray &content)
{
    return chunk("LIST", QByteArray(type, 4) + content);
}

}

namespace AviWriter {

QByteArray write(const Movie &movie)
{
    // The main and stream headers take the plain height; only the bitmap header in strf keeps the
    // sign, which tells the row order.
    const quint32 height = quint32(std::abs(movie.height));
    QByteArray avih;
    putU32(avih, movie.microSecPerFrame);
    putU32(avih, 0);                          // max bytes per second
    putU32(avih, 0);                          // padding granularity
    putU32(avih, 0x10);                       // has index
    putU32(avih, quint32(movie.frames.size()));
    putU32(avih, 0);                          // initial frames
    putU32(avih, 1);                          // streams
    putU32(avih, 0);                          // suggested buffer size
    putU32(avih, quint32(movie.width));
    putU32(avih, height);
    avih += QByteArray(16, '\0');

    QByteArray strh("vids", 4);
    strh += movie.compression == 1 ? QByteArray("RLE ", 4) : QByteArray("DIB ", 4);
    putU32(strh, 0);                          // flags
    putU32(strh, 0);                          // priority, language
    putU32(strh, 0);                          // initial frames
    // Rate divided by scale is the frames per second: 1000000 / 100000 gives 10.
    putU32(strh, movie.microSecPerFrame);     // scale
    putU32(strh, 1000000);                    // rate
    putU32(strh, 0);                          // start
    putU32(strh, quint32(movie.frames.size()));
    putU32(strh, 0);                          // suggested buffer size
    putU32(strh, 0xffffffff);                 // quality
    putU32(strh, 0);                          // sample size
    // The frame rectangle as left, top, right and bottom, 16 bits each.
    putU16(strh, 0);
    putU16(strh, 0);
    putU16(strh, quint16(movie.width));
    putU16(strh, quint16(height));

    QByteArray strf;
    putU32(strf, 40);
    putU32(strf, quint32(movie.width));
    putU32(strf, quint32(movie.height));
    putU16(strf, 1);
    putU16(strf, quint16(movie.bitCount));
    putU32(strf, movie.compression);
    putU32(strf, 0);                          // image size
    putU32(strf, 0);
    putU32(strf, 0);
    putU32(strf, quint32(movie.palette.size()));
    putU32(strf, 0);
    for (quint32 rgb : movie.palette) {
        // Stored as blue, green, red and zero: 0xFF8000 becomes 00 80 FF 00.
        strf.append(char(rgb & 0xff));
        strf.append(char((rgb >> 8) & 0xff));
        strf.append(char((rgb >> 16) & 0xff));
        strf.append('\0');
    }

    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    const char *frameId = movie.compression == 1 ? "00dc" : "00db";
    QByteArray movi;
    QByteArray idx1;
    for (const QByteArray &frame : movie.frames) {
        idx1 += QByteArray(frameId, 4);
        putU32(idx1, 0x10);                   // key frame
        // Offsets count from the "movi" code, hence the 4, and must be taken before the frame is
        // appended. The first frame is at 4; after a 5-byte frame the second is at 18.
        putU32(idx1, quint32(movi.size() + 4));
        putU32(idx1, quint32(frame.size()));
        movi += chunk(frameId, frame);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx1);
    return chunk("RIFF", body);
}

QByteArray packRows(const QByteArray &pixels, int width, int height, int bytesPerPixel)
{
    const int rowBytes = width * bytesPerPixel;
    // Rounds up to a multiple of four: 3 pixels of 3 bytes are 9, stored as 12.
    const int stride = (rowBytes + 3) & ~3;
    QByteArray out;
    for (int y = height - 1; y >= 0; --y) {
        out += pixels.mid(qsizetype(y) * rowBytes, rowBytes);
        out += QByteArray(stride - rowBytes, '\0');
    }
    return out;
}

QByteArray encodeRle8(const QByteArray &indices, int width, int height)
{
    QByteArray out;
    for (int y = height - 1; y >= 0; --y) {
        const char *row = indices.constData() + qsizetype(y) * width;
        int x = 0;
        while (x < width) {
            int run = 1;
            // A run ends at the row's end and at 255, the most its count byte can hold. The row 7
            // 7 7 2 becomes 3 7 1 2.
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            out.append(char(run));
            out.append(row[x]);
            x += run;
        }
        out.append('\0');
        // Row 0 is written last, and its end-of-bitmap mark takes the place of the end-of-line
        // mark.
        out.append(char(y > 0 ? 0 : 1));
    }
    return out;
}

}
