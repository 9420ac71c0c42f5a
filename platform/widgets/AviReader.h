#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// A silent AVI read completely into memory: one video stream, frames stored uncompressed
// (BI_RGB, 8 or 24 bits per pixel) or run-length encoded (BI_RLE8).
//
// The file comes from outside the program: every size and offset is checked against the data
// before it is used, every loop consumes input, and the decoded frames are limited in size and
// number. A file that breaks any rule is refused with a text saying why; nothing is guessed.
struct AviMovie
{
    int width = 0;
    int height = 0;
    int bitCount = 0;
    quint32 compression = 0;     // 0 BI_RGB, 1 BI_RLE8
    int frameIntervalMs = 0;     // from the file's frame period, kept within sane bounds
    QList<QImage> frames;        // Format_RGB32, top row first
};

struct AviReadResult
{
    bool ok = false;
    QString error;               // why the file was refused; empty when ok
    AviMovie movie;
};

namespace AviReader {

constexpr quint32 BiRgb = 0;
constexpr quint32 BiRle8 = 1;

// Upper bounds that keep a hostile file from exhausting memory.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
constexpr int MaxDimension = 4096;
constexpr int MaxFrames = 10000;
constexpr qint64 MaxDecodedBytes = 256 * 1024 * 1024;

AviReadResult parse(const QByteArray &data);
AviReadResult readFile(const QString &fileName);

// Decodes one BI_RLE8 bitmap onto `canvas` (width * height palette indices, bottom row first).
// Pixels outside the frame are dropped. False with `error` set when the data end inside a
// command.
bool decodeRle8(const QByteArray &data, int width, int height, QByteArray &canvas, QString &error);

}
