#pragma once

#include <QByteArray>
#include <QList>

// Writes small silent AVI files: the sample animation of the build and the files the tests
// read. Frames are given already encoded, so a caller can also write what no encoder would.
namespace AviWriter {

struct Movie
{
    int width = 0;
    int height = 0;              // negative: rows stored top row first (uncompressed only)
    int bitCount = 8;            // 8 or 24
    quint32 compression = 0;     // 0 uncompressed, 1 RLE8
    quint32 microSecPerFrame = 100000;
    QList<quint32> palette;      // 0xRRGGBB, for 8 bits
    QList<QByteArray> frames;    // chunk payloads
};

QByteArray write(const Movie &movie);

// Rows padded to four bytes, bottom row first, from `pixels` given top row first
// (bytesPerPixel 1: palette indices, 3: blue, green, red).
QByteArray packRows(const QByteArray &pixels, int width, int height, int bytesPerPixel);

// RLE8 with runs only: each row ends with end-of-line, the bitmap with end-of-bitmap.
// `indices` top row first.
QByteArray encodeRle8(const QByteArray &indices, int width, int height);

}
