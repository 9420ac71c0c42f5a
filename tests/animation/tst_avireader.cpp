/*
 * Builds small AVI files in memory and checks what AviReader makes of them and how
 * AnimationControl plays them. AviWriter produces well-formed files, and the helpers below then
 * overwrite single fields or add a stream to get malformed ones. The reader tests compare decoded
 * pixels with a five-colour palette, or look for a piece of text in the error message. The control
 * tests write such files to a temporary directory, because open() takes a path, and need a running
 * event loop for playback.
 */
#include "tst_avireader.h"

#include "AnimationControl.h"
#include "AviReader.h"
#include "AviWriter.h"
#include "ErrorNumberOf.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Colours as 0xRRGGBB, addressed by index. Index 0 is black and doubles as the background of
// untouched pixels; test pixels use indices 0 to 4.
const QList<quint32> Palette = {0x000000, 0xff0000, 0x00ff00, 0x0000ff, 0xffffff};

QRgb colour(int index)
{
    // QImage::pixel() returns an opaque colour with alpha 0xff, so the alpha is added here:
    // colour(1) is 0xffff0000.
    return 0xff000000u | Palette.at(index);
}

// The movie has no frames yet; the caller adds them in the form that fits the compression. A
// negative height marks rows stored top first.
AviWriter::Movie indexedMovie(int width, int height, quint32 compression)
{
    AviWriter::Movie movie;
    movie.width = width;
    movie.height = height;
    movie.bitCount = 8;
    movie.compression = compression;
    movie.palette = Palette;
    return movie;
}

QByteArray indices(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A valid RLE8 file: 4 x 2, two frames.
QByteArray validRleFile()
{
    // Pixels are listed top row first. Most rows of the malformed-file test are made by changing
    // one field of this file.
    AviWriter::Movie movie = indexedMovie(4, 2, AviReader::BiRle8);
    movie.frames = {AviWriter::encodeRle8(indices({1, 1, 2, 2, 3, 3, 4, 4}), 4, 2),
                    AviWriter::encodeRle8(indices({4, 4, 3, 3, 2, 2, 1, 1}), 4, 2)};
    return AviWriter::write(movie);
}

// Overwrites four bytes in place, lowest byte first as RIFF stores numbers: 100000 (0x000186a0)
// becomes a0 86 01 00. The file size does not change, so the other offsets stay valid.
void patchU32(QByteArray &data, qsizetype offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[offset + i] = char((value >> (8 * i)) & 0xff);
}

void patchU16(QByteArray &data, qsizetype offset, quint16 value)
{
    data[offset] = char(value & 0xff);
    data[offset + 1] = char(value >> 8);
}

qsizetype strf(const QByteArray &data)
{
    // Skips the four-byte chunk name and the four-byte chunk size, so the result points at the
    // bitmap header. From there, width is at +4, height at +8, bit count at +14, compression at
    // +16 and the number of palette colours at +32; the chunk size itself is at -4.
    return data.indexOf("strf") + 8;
}

// Works on a copy, so the caller's file can be reused for the next row. The length comes from
// qstrlen(), so the replacement must not contain a zero byte.
QByteArray withBytes(QByteArray data, qsizetype offset, const char *bytes)
{
    data.replace(offset, qsizetype(qstrlen(bytes)), bytes);
    return data;
}

QByteArray withU32(QByteArray data, qsizetype offset, quint32 value)
{
    patchU32(data, offset, value);
    return data;
}

QByteArray withU16(QByteArray data, qsizetype offset, quint16 value)
{
    patchU16(data, offset, value);
    return data;
}

QByteArray withSecondStream(QByteArray data)
{
    // The name "strl" follows the word LIST and the list size, so the list itself starts eight
    // bytes earlier.
    const qsizetype strl = data.indexOf("strl") - 8;
    // Reads just the low two bytes of the size, which is enough while the stream list is shorter
    // than 65536 bytes.
    const quint32 strlSize = quint32(data.at(strl + 4) & 0xff) | quint32(data.at(strl + 5) & 0xff) << 8;
    const QByteArray copy = data.mid(strl, 8 + strlSize);
    data.insert(strl + copy.size(), copy);
    const qsizetype hdrl = data.indexOf("hdrl") - 8;
    const auto grow = [&data, &copy](qsizetype at) {
        quint32 size = 0;
        for (int i = 0; i < 4; ++i)
            size |= quint32(data.at(at + i) & 0xff) << (8 * i);
        patchU32(data, at, size + quint32(copy.size()));
    };
    // The inserted copy lies inside the header list and the RIFF form, so both sizes must grow by
    // its length. Otherwise the file would be malformed in another way and not be refused for its
    // second stream.
    grow(hdrl + 4);
    grow(4);
    return data;
}

// The frames are RLE8 data that is already encoded. Tests also pass broken or empty data here to
// see how the reader handles it.
QByteArray rleFileWithFrames(int width, int height, const QList<QByteArray> &frames)
{
    AviWriter::Movie movie = indexedMovie(width, height, AviReader::BiRle8);
    movie.frames = frames;
    return AviWriter::write(movie);
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // QVERIFY cannot be used here because it returns without a value on failure, so a failed or
    // short write ends the program. The QFile is closed when the function returns, before the
    // caller opens the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write test file");
    return path;
}

}

void TestAviReader::uncompressed8BitFramesKeepTheirColoursAndRowOrder()
{
    AviWriter::Movie movie = indexedMovie(3, 2, AviReader::BiRgb); // odd width: rows are padded
    // Each row of three bytes is padded to four, and the bottom row is stored first: 4 0 1 and a
    // pad byte, then 1 2 3 and a pad byte. A reader that ignored the padding would start the top
    // row one byte too early.
    movie.frames = {AviWriter::packRows(indices({1, 2, 3, 4, 0, 1}), 3, 2, 1)};
    const AviReadResult result = AviReader::parse(AviWriter::write(movie));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.movie.frames.size(), 1);
    const QImage &image = result.movie.frames.first();
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.pixel(0, 0), colour(1));
    QCOMPARE(image.pixel(2, 0), colour(3));
    QCOMPARE(image.pixel(0, 1), colour(4));
    QCOMPARE(image.pixel(2, 1), colour(1));
}

void TestAviReader::uncompressed24BitFrame()
{
    AviWriter::Movie movie;
    movie.width = 1;
    movie.height = 2;
    // The explicit length of 6 is needed because the data begins with zero bytes, which would end
    // a C string.
    movie.bitCount = 24;
    // top: red, bottom: blue (stored blue, green, red)
    movie.frames = {AviWriter::packRows(QByteArray("\x00\x00\xff\xff\x00\x00", 6), 1, 2, 3)};
    const AviReadResult result = AviReader::parse(AviWriter::write(movie));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.movie.frames.first().pixel(0, 0), qRgb(0xff, 0, 0));
    QCOMPARE(result.movie.frames.first().pixel(0, 1), qRgb(0, 0, 0xff));
}

void TestAviReader::topDownRowsAreReadTopFirst()
{
    AviWriter::Movie movie = indexedMovie(2, -2, AviReader::BiRgb);
    // packRows stores bottom first; giving it the rows upside down stores the top row first.
    movie.frames = {AviWriter::packRows(indices({3, 3, 1, 1}), 2, 2, 1)};
    const AviReadResult result = AviReader::parse(AviWriter::write(movie));
    QVERIFY2(result.ok, qPrintable(result.error));
    // The sign of the height tells just the row order; the reader reports the positive size.
    QCOMPARE(result.movie.height, 2);
    QCOMPARE(result.movie.frames.first().pixel(0, 0), colour(1));
    QCOMPARE(result.movie.frames.first().pixel(0, 1), colour(3));
}

void TestAviReader::rle8Commands_data()
{
    QTest::addColumn<QByteArray>("rle");
    QTest::addColumn<QString>("expected"); // rows top first, one digit per palette index

    // A pair is a count and a palette index, and drawing starts at the bottom left: 03 01 gives
    // 111, 01 02 gives 2, and 00 01 ends the bitmap.
    QTest::newRow("encoded runs") << QByteArray("\x03\x01\x01\x02\x00\x01", 6) << QStringLiteral("0000/0000/1112");
    QTest::newRow("end of line") << QByteArray("\x02\x01\x00\x00\x01\x02\x00\x01", 8)
                                 << QStringLiteral("0000/2000/1100");
    QTest::newRow("end of bitmap ends the frame") << QByteArray("\x01\x03\x00\x01\x04\x04", 6)
                                                  << QStringLiteral("0000/0000/3000");
    // After one pixel the position is column 1. The command 00 02 02 01 moves it two to the right
    // and one row up, so the 2 lands in column 3 of the middle row.
    QTest::newRow("delta") << QByteArray("\x01\x01\x00\x02\x02\x01\x01\x02\x00\x01", 10)
                           << QStringLiteral("0000/0002/1000");
    // Three literal bytes are followed by one pad byte. If it were not skipped, the next two bytes
    // would read as 00 01, end of bitmap, and the last pixel would be missing: 1230 instead of
    // 1234.
    QTest::newRow("absolute run of odd length is padded")
        << QByteArray("\x00\x03\x01\x02\x03\x00\x01\x04\x00\x01", 10) << QStringLiteral("0000/0000/1234");
    QTest::newRow("absolute run of even length") << QByteArray("\x00\x04\x04\x03\x02\x01\x00\x01", 8)
                                                 << QStringLiteral("0000/0000/4321");
    // Six pixels are asked for in a row of four; the two extra ones are dropped and do not wrap
    // into the next row.
    QTest::newRow("run past the row end is clipped") << QByteArray("\x06\x04\x00\x00\x01\x01\x00\x01", 8)
                                                     << QStringLiteral("0000/1000/4444");
    QTest::newRow("delta out of the frame draws nothing")
        << QByteArray("\x00\x02\xff\xff\x01\x03\x00\x01", 8) << QStringLiteral("0000/0000/0000");
    // Three line ends move the position to row 3, one above the top row of a picture three rows
    // high.
    QTest::newRow("rows above the top are dropped")
        << QByteArray("\x00\x00\x00\x00\x00\x00\x04\x02\x00\x01", 10) << QStringLiteral("0000/0000/0000");
    QTest::newRow("data ending without end of bitmap") << QByteArray("\x04\x02", 2)
                                                       << QStringLiteral("0000/0000/2222");
}

void TestAviReader::rle8Commands()
{
    QFETCH(QByteArray, rle);
    QFETCH(QString, expected);
    const int width = 4;
    const int height = 3;
    // Filled with index 0, so a pixel that no command reaches shows up as 0 in the expected text.
    QByteArray canvas(width * height, '\0');
    QString error;
    QVERIFY2(AviReader::decodeRle8(rle, width, height, canvas, error), qPrintable(error));
    QStringList rows;
    // decodeRle8() fills the canvas bottom row first, so counting y downwards lists the rows top
    // first, as in the expected text.
    for (int y = height - 1; y >= 0; --y) {
        QString row;
        for (int x = 0; x < width; ++x)
            row += QString::number(int(canvas.at(y * width + x)));
        rows << row;
    }
    QCOMPARE(rows.join(u'/'), expected);

    // The same data as the only frame of a file.
    const AviReadResult result = AviReader::parse(rleFileWithFrames(width, height, {rle}));
    QVERIFY2(result.ok, qPrintable(result.error));
    // Each row takes four digits and a slash, so position 10 is the first digit of the third row,
    // the bottom left pixel.
    QCOMPARE(result.movie.frames.first().pixel(0, height - 1), colour(expected.at(10).digitValue()));
}

void TestAviReader::rle8FramesDrawOverThePreviousOne()
{
    // The second frame skips two pixels and draws one, which gives 1 1 2 1 if the canvas of the
    // first frame is kept. Starting from an empty canvas would give 0 0 2 0.
    const AviReadResult result = AviReader::parse(
        rleFileWithFrames(4, 1, {QByteArray("\x04\x01\x00\x01", 4), QByteArray("\x00\x02\x02\x00\x01\x02\x00\x01", 8),
                                 QByteArray()}));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.movie.frames.size(), 3);
    const QImage &second = result.movie.frames.at(1);
    QCOMPARE(second.pixel(0, 0), colour(1));
    QCOMPARE(second.pixel(2, 0), colour(2));
    QCOMPARE(second.pixel(3, 0), colour(1));
    QCOMPARE(result.movie.frames.at(2), second); // an empty chunk repeats the frame before
}

void TestAviReader::rle8RoundTripThroughTheWriter()
{
    QByteArray pixels;
    // Runs of three do not divide the row width of 40: pixels 39, 40 and 41 share a colour but lie
    // in two rows. The encoder therefore has to end runs at the row end.
    for (int i = 0; i < 40 * 7; ++i)
        pixels.append(char((i / 3) % 5));
    const AviReadResult result = AviReader::parse(rleFileWithFrames(40, 7, {AviWriter::encodeRle8(pixels, 40, 7)}));
    QVERIFY2(result.ok, qPrintable(result.error));
    const QImage &image = result.movie.frames.first();
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 40; ++x)
            QCOMPARE(image.pixel(x, y), colour(pixels.at(y * 40 + x)));
    }
}

void TestAviReader::frameIntervalComesFromTheFile()
{
    // Microseconds become milliseconds, so 40000 gives 40. A missing interval of 0 falls back to
    // 100, and 100000000, which would be 100000 ms, is limited to 10000.
    for (const auto &[microSeconds, expected] : {std::pair<quint32, int>{40000, 40}, {0, 100}, {100000000, 10000}}) {
        AviWriter::Movie movie = indexedMovie(1, 1, AviReader::BiRle8);
        movie.microSecPerFrame = microSeconds;
        movie.frames = {QByteArray("\x01\x01\x00\x01", 4)};
        const AviReadResult result = AviReader::parse(AviWriter::write(movie));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.movie.frameIntervalMs, expected);
    }
}

void TestAviReader::malformedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");

    // The expected reason is part of the error message, so a row fails if the file is refused for
    // a different cause than the one it was built for.
    const QByteArray valid = validRleFile();
    const qsizetype format = strf(valid);
    QTest::newRow("empty") << QByteArray() << QStringLiteral("not an AVI");
    QTest::newRow("wrong form type") << withBytes(valid, 8, "WAVE") << QStringLiteral("not an AVI");
    QTest::newRow("not RIFF") << withBytes(valid, 0, "RIFX") << QStringLiteral("not an AVI");
    QTest::newRow("truncated in half") << valid.left(valid.size() / 2) << QStringLiteral("truncated");
    QTest::newRow("last byte missing") << valid.left(valid.size() - 1) << QStringLiteral("truncated");
    QTest::newRow("header only") << valid.left(12) << QStringLiteral("truncated");
    QTest::newRow("huge RIFF size") << withU32(valid, 4, 0xffffffffu) << QStringLiteral("truncated");
    // With a size this close to the 32-bit limit, adding the chunk's offset in 32 bits would wrap
    // round to a small number and pass a simple range check.
    QTest::newRow("huge chunk size") << withU32(valid, format - 4, 0xfffffff0u) << QStringLiteral("runs past the end");
    QTest::newRow("huge movie list") << withU32(valid, valid.indexOf("movi") - 4, 0x7fffffffu)
                                     << QStringLiteral("runs past the end");
    QTest::newRow("no frames") << rleFileWithFrames(4, 2, {}) << QStringLiteral("no frames");
    QTest::newRow("huge width") << withU32(valid, format + 4, 100000) << QStringLiteral("picture size");
    // 0xfffffffe is -2 as a signed number. Unlike a negative height, a negative width has no
    // meaning.
    QTest::newRow("negative width") << withU32(valid, format + 4, 0xfffffffeu) << QStringLiteral("picture size");
    QTest::newRow("zero height") << withU32(valid, format + 8, 0) << QStringLiteral("picture size");
    // Each two-byte frame decodes to 4096 x 4096 = 16777216 pixels, so five need about 84 million
    // from a very small file. The limit must therefore look at the decoded size and not at the
    // file size.
    QTest::newRow("huge frames without data")
        << rleFileWithFrames(4096, 4096, QList<QByteArray>(5, QByteArray("\x00\x01", 2))) << QStringLiteral("too large");
    QTest::newRow("RLE4") << withU32(valid, format + 16, 2) << QStringLiteral("not supported");
    QTest::newRow("16 bits") << withU16(valid, format + 14, 16) << QStringLiteral("not supported");
    QTest::newRow("top-down RLE8") << withU32(valid, format + 8, 0xfffffffeu) << QStringLiteral("not supported");
    QTest::newRow("header size too small") << withU32(valid, format, 12) << QStringLiteral("header size");
    QTest::newRow("palette too long") << withU32(valid, format + 32, 1000) << QStringLiteral("more than 256");
    // 200 colours are within the limit of 256 but need 800 bytes, more than the format chunk
    // holds.
    QTest::newRow("palette cut") << withU32(valid, format + 32, 200) << QStringLiteral("palette is truncated");
    QTest::newRow("sound stream") << withBytes(valid, valid.indexOf("vids"), "auds") << QStringLiteral("sound");
    QTest::newRow("text stream") << withBytes(valid, valid.indexOf("vids"), "txts") << QStringLiteral("not a video");
    QTest::newRow("two streams") << withSecondStream(valid) << QStringLiteral("more than one stream");
    // Renaming the list keeps all sizes correct, so the reader passes over it and ends up without
    // a stream.
    QTest::newRow("no video stream") << withBytes(valid, valid.indexOf("strl"), "strx") << QStringLiteral("no video");
    QTest::newRow("literal run cut off") << rleFileWithFrames(4, 2, {QByteArray("\x00\x05\x01\x02", 4)})
                                         << QStringLiteral("literal run");
    QTest::newRow("delta cut off") << rleFileWithFrames(4, 2, {QByteArray("\x00\x02\x01", 3)})
                                   << QStringLiteral("position jump");
    AviWriter::Movie shortFrame = indexedMovie(4, 2, AviReader::BiRgb);
    // A frame of 4 x 2 pixels at 8 bits needs 8 bytes, and this one has 5.
    shortFrame.frames = {QByteArray(5, '\1')};
    QTest::newRow("uncompressed frame too short") << AviWriter::write(shortFrame) << QStringLiteral("shorter");
}

void TestAviReader::malformedFilesAreRefused()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    const AviReadResult result = AviReader::parse(data);
    QVERIFY(!result.ok);
    // A refused file must not hand out frames that were decoded before the error was found.
    QVERIFY(result.movie.frames.isEmpty());
    QVERIFY2(result.error.contains(reason, Qt::CaseInsensitive), qPrintable(result.error));
}

void TestAviReader::damagedFilesNeverCrash()
{
    AviWriter::Movie rgb = indexedMovie(5, 3, AviReader::BiRgb);
    rgb.frames = {AviWriter::packRows(QByteArray(15, '\2'), 5, 3, 1), AviWriter::packRows(QByteArray(15, '\3'), 5, 3, 1)};
    QByteArray pixels(8 * 4, '\1');
    pixels[5] = '\4';
    // Three different layouts: plain RLE8, uncompressed rows with padding, and RLE8 with a literal
    // run and a position jump.
    const QList<QByteArray> files = {validRleFile(), AviWriter::write(rgb),
                                     rleFileWithFrames(8, 4, {AviWriter::encodeRle8(pixels, 8, 4),
                                                              QByteArray("\x00\x03\x01\x02\x03\x00\x00\x02\x01\x01\x00\x01", 12)})};
    // The fixed seed makes the damage the same in each run, so a failure can be repeated.
    QRandomGenerator random(1104);
    for (const QByteArray &file : files) {
        QVERIFY(AviReader::parse(file).ok);
        // Cuts the file at each length from 0 to one byte short; each cut must be refused with a
        // message.
        for (qsizetype length = 0; length < file.size(); ++length) {
            const AviReadResult result = AviReader::parse(file.left(length));
            QVERIFY(!result.ok);
            QVERIFY(!result.error.isEmpty());
        }
        for (int round = 0; round < 3000; ++round) {
            QByteArray damaged = file;
            const int changes = 1 + random.bounded(4);
            for (int i = 0; i < changes; ++i)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            const AviReadResult result = AviReader::parse(damaged);
            // Damage may hit just a pixel or a colour and leave the file readable. Success is
            // therefore allowed, but then the frames must exist and have the reported size.
            if (result.ok) {
                QVERIFY(!result.movie.frames.isEmpty());
                for (const QImage &frame : result.movie.frames)
                    QCOMPARE(frame.size(), QSize(result.movie.width, result.movie.height));
            } else {
                QVERIFY(!result.error.isEmpty());
            }
        }
    }
}

void TestAviReader::controlReportsMissingAndInvalidFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AnimationControl control;
    QCOMPARE(errorNumberOf([&] { control.open(dir.filePath(QStringLiteral("missing.avi"))); }),
             AnimationControl::FileNotFound);
    QVERIFY(!control.isOpen());

    control.open(writeFile(dir, QStringLiteral("good.avi"), validRleFile()));
    QVERIFY(control.isOpen());
    // The size field of 4 covers exactly the form type, so this file is complete and is refused
    // for being WAVE and not for being cut short.
    const QString bad = writeFile(dir, QStringLiteral("bad.avi"), QByteArray("RIFF\x04\x00\x00\x00WAVE", 12));
    // Caught by hand because the description is checked as well as the number.
    try {
        control.open(bad);
        QFAIL("a WAVE file was opened");
    } catch (const RuntimeError &e) {
        QCOMPARE(e.number(), AnimationControl::InvalidFileFormat);
        QVERIFY2(e.description().contains(QStringLiteral("not an AVI")), qPrintable(e.description()));
    }
    QVERIFY(!control.isOpen()); // the earlier animation is gone, the area is empty
    QVERIFY(!control.isPlaying());
}

void TestAviReader::controlPlaysAnOpenedFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AviWriter::Movie movie = indexedMovie(2, 1, AviReader::BiRle8);
    movie.microSecPerFrame = 10000;
    movie.frames = {QByteArray("\x02\x01\x00\x01", 4), QByteArray("\x02\x02\x00\x01", 4), QByteArray("\x02\x03\x00\x01", 4)};
    const QString path = writeFile(dir, QStringLiteral("three.avi"), AviWriter::write(movie));

    AnimationControl control;
    control.resize(20, 10);
    control.show();
    QList<int> shown;
    // Connected before open(), so the signal for frame 0 is recorded too.
    connect(&control, &AnimationControl::frameChanged, &control, [&shown](int index) { shown << index; });
    control.open(path);
    QVERIFY(control.isPlaying());
    QCOMPARE(control.frameCount(), 3);
    QCOMPARE(control.currentFrame(), 0);
    QCOMPARE(control.frame(1).pixel(0, 0), colour(2));
    // Plays on its own and starts again after the last frame.
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 5, 10000);
    // More frames may have arrived by the time the wait ends, so just the first five are compared.
    QCOMPARE(shown.mid(0, 5), (QList<int>{0, 1, 2, 0, 1}));

    control.stop();
    QVERIFY(!control.isPlaying());
    // The argument is the number of passes: after one pass playback stops by itself and the last
    // frame, index 2, stays current.
    control.play(1);
    QTRY_VERIFY_WITH_TIMEOUT(!control.isPlaying(), 10000);
    QCOMPARE(control.currentFrame(), 2);

    control.close();
    QVERIFY(!control.isOpen());
    QCOMPARE(control.currentFrame(), -1);

    // With automatic play switched off, open() loads the file but leaves it standing.
    control.setAutoPlay(false);
    control.open(path);
    QVERIFY(!control.isPlaying());
}

void TestAviReader::generatedSampleAnimationIsPlayable()
{
    // ALARM_PROGRAM_DIR must be defined by the build as a string literal, because it is joined
    // with the path at compile time.
    const AviReadResult result = AviReader::readFile(QStringLiteral(ALARM_PROGRAM_DIR "/AVI/Build.avi"));
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.movie.frames.size() > 1);
    QCOMPARE(result.movie.compression, AviReader::BiRle8);
    // Differing first and last frames show that the sample really moves and does not repeat one
    // picture.
    QVERIFY(result.movie.frames.first() != result.movie.frames.last());
}
