// Writes the waiting dialog's "Build" animation: a wall that grows brick by brick, RLE8.
#include "AviWriter.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

constexpr int Width = 96;
constexpr int Height = 48;
constexpr int BrickWidth = 16;
constexpr int BrickHeight = 8;
// 96 / 16 and 48 / 8 make six columns and six rows, 36 bricks in all.
constexpr int Columns = Width / BrickWidth;
constexpr int Rows = Height / BrickHeight;

// These are indexes into movie.palette, so the colours there must keep this order.
enum : char { Background = 0, Brick = 1, Mortar = 2 };

// Frame n shows the first n bricks, laid bottom row first, left to right.
QByteArray wall(int bricks)
{
    QByteArray pixels(Width * Height, Background);
    for (int i = 0; i < bricks; ++i) {
        const int row = i / Columns;
        // Odd rows are shifted by half a brick. Brick 7 lies in row 1, column 1: left is 16 + 8 =
        // 24 and top is 48 - 16 = 32.
        const int offset = (row % 2) ? BrickWidth / 2 : 0;
        const int left = (i % Columns) * BrickWidth + offset;
        const int top = Height - (row + 1) * BrickHeight;
        for (int y = top; y < top + BrickHeight; ++y) {
            // The last brick of a shifted row starts at 88 and is cut at 96; without the width
            // test it would run into the next pixel line.
            for (int x = left; x < left + BrickWidth && x < Width; ++x) {
                const bool joint = y == top + BrickHeight - 1 || x == left + BrickWidth - 1;
                pixels[y * Width + x] = joint ? Mortar : Brick;
            }
        }
    }
    return pixels;
}

}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_build_avi <output file>\n");
        return 2;
    }
    AviWriter::Movie movie;
    movie.width = Width;
    movie.height = Height;
    movie.bitCount = 8;
    movie.compression = 1;
    movie.microSecPerFrame = 150000;
    movie.palette = {0xf0f0f0, 0xb03a2e, 0x808080};
    // Counts from the empty wall to the full one, so there are 37 frames, 5.55 seconds at 150000
    // microseconds each.
    for (int bricks = 0; bricks <= Columns * Rows; ++bricks)
        movie.frames.append(AviWriter::encodeRle8(wall(bricks), Width, Height));

    // The target is replaced only by commit(), so a failed write leaves an existing file as it
    // was.
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(AviWriter::write(movie)) < 0 || !file.commit()) {
        std::fprintf(stderr, "make_build_avi: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
