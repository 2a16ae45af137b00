// The colour reduction of GIF saving stays exact: the octree finds the
// palettes it has always found, and the Floyd-Steinberg dither, worked on
// several threads with a nearest-colour search that looks at few entries,
// gives the very indices of a plain one-thread dither that searches the
// whole palette. Rows written while later rows are still dithered make the
// same file as the whole index image written at once.

#include "SaveTestSupport.h"

#include "picture/formats/ErrorDiffusion.h"
#include "picture/formats/GifWriter.h"
#include "picture/formats/OctreeQuantizer.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Floyd-Steinberg as plainly as it goes: one row after another, every
// palette entry tried for every pixel, the lowest index among equals.
[[nodiscard]] QImage PlainDither(const QImage& image, const QList<QRgb>& palette)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width();
    QImage out(width, pixels.height(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    std::vector<int> current(static_cast<size_t>(width + 2) * 3, 0), next(current.size(), 0);
    std::vector<std::uint16_t> nearest(size_t{1} << 24, 0); // index + 1 of each colour searched once
    for (int y = 0; y < pixels.height(); ++y) {
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < width; ++x) {
            const QRgb p = pixels.pixel(x, y);
            int* e = &current[static_cast<size_t>(x + 1) * 3];
            const std::array<int, 3> want{std::clamp(qRed(p) + (e[0] + 8) / 16, 0, 255),
                                          std::clamp(qGreen(p) + (e[1] + 8) / 16, 0, 255),
                                          std::clamp(qBlue(p) + (e[2] + 8) / 16, 0, 255)};
            std::uint16_t& known = nearest[static_cast<size_t>((want[0] << 16) | (want[1] << 8) | want[2])];
            if (known == 0) {
                int bestDistance = 1 << 30;
                for (int i = 0; i < palette.size(); ++i) {
                    const int dr = qRed(palette[i]) - want[0], dg = qGreen(palette[i]) - want[1],
                              db = qBlue(palette[i]) - want[2];
                    if (dr * dr + dg * dg + db * db < bestDistance) {
                        bestDistance = dr * dr + dg * dg + db * db;
                        known = static_cast<std::uint16_t>(i + 1);
                    }
                }
            }
            const int best = known - 1;
            out.setPixel(x, y, static_cast<uint>(best));
            const std::array<int, 3> got{qRed(palette[best]), qGreen(palette[best]), qBlue(palette[best])};
            int* below = &next[static_cast<size_t>(x + 1) * 3];
            for (size_t c = 0; c < 3; ++c) {
                const int err = want[c] - got[c];
                e[3 + c] += err * 7;
                below[c - 3] += err * 3;
                below[c] += err * 5;
                below[3 + c] += err;
            }
        }
        std::swap(current, next);
    }
    return out;
}

QList<QRgb> StaticAndOctree(const QImage& image)
{
    QList<QRgb> palette = WindowsStaticColors();
    palette += OctreePalette(image, 236);
    return palette;
}
// Every colour twice: the nearest entry is always a tie, which the lowest
// index must win.
QList<QRgb> EveryColourTwice()
{
    QList<QRgb> palette;
    for (int i = 0; i < 128; ++i)
        palette += QList<QRgb>{qRgb(i * 2, 255 - i, (i * 89) % 256), qRgb(i * 2, 255 - i, (i * 89) % 256)};
    std::rotate(palette.begin(), palette.begin() + 77, palette.end());
    return palette;
}
QList<QRgb> ColourCube()
{
    QList<QRgb> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back(qRgb(r * 51, g * 51, b * 51));
    return palette;
}

struct DitherCase {
    const char* label;
    QImage (*picture)();
    QList<QRgb> (*palette)(const QImage&);
};
void PrintTo(const DitherCase& c, std::ostream* os) { *os << c.label; }

// Large enough to be dithered on several threads.
QImage Photo() { return PhotoLikeImage(1000, 600); }
QImage Photo24() { return PhotoLikeImage(1001, 577, QImage::Format_BGR888); }
QImage Noise() { return NoiseImage(900, 600); }
QImage NarrowTall() { return PhotoLikeImage(5, 120000); }

class ThreadedDither : public ::testing::TestWithParam<DitherCase> {};

TEST_P(ThreadedDither, GivesThePlainDithersIndices)
{
    const QImage picture = GetParam().picture();
    const QList<QRgb> palette = GetParam().palette(picture);
    const QImage ours = DitherToPalette(picture, palette);
    const QImage plain = PlainDither(picture, palette);
    ASSERT_EQ(ours.size(), plain.size());
    EXPECT_EQ(ours.colorTable(), palette);
    for (int y = 0; y < plain.height(); ++y)
        ASSERT_EQ(std::memcmp(ours.constScanLine(y), plain.constScanLine(y), static_cast<size_t>(plain.width())), 0)
            << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ThreadedDither,
    ::testing::Values(DitherCase{"PhotoOnItsOwnPalette", Photo, StaticAndOctree},
                      DitherCase{"Photo24BitsOnItsOwnPalette", Photo24, StaticAndOctree},
                      DitherCase{"NoiseOnAColourCube", Noise, [](const QImage&) { return ColourCube(); }},
                      DitherCase{"PhotoOnTiedEntries", Photo, [](const QImage&) { return EveryColourTwice(); }},
                      DitherCase{"PhotoOnBlackAndWhite", Photo,
                                 [](const QImage&) { return QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}; }},
                      DitherCase{"PhotoOnOneColour", Photo,
                                 [](const QImage&) { return QList<QRgb>{qRgb(90, 10, 200)}; }},
                      DitherCase{"NarrowAndTall", NarrowTall, StaticAndOctree}),
    [](const ::testing::TestParamInfo<DitherCase>& info) { return std::string(info.param.label); });

// CRC-32 of the palette (red, green, blue) and then of the index rows.
[[nodiscard]] uLong Fingerprint(const QImage& indexed)
{
    uLong crc = crc32(0, nullptr, 0);
    for (const QRgb c : indexed.colorTable()) {
        const std::array<Bytef, 3> rgb{static_cast<Bytef>(qRed(c)), static_cast<Bytef>(qGreen(c)),
                                       static_cast<Bytef>(qBlue(c))};
        crc = crc32(crc, rgb.data(), 3);
    }
    for (int y = 0; y < indexed.height(); ++y)
        crc = crc32(crc, indexed.constScanLine(y), static_cast<uInt>(indexed.width()));
    return crc;
}

struct KnownReduction {
    const char* label;
    QImage (*picture)();
    uLong fingerprint; // of the palette and indices the reduction has always given
};
void PrintTo(const KnownReduction& c, std::ostream* os) { *os << c.label; }

class GifReduction : public ::testing::TestWithParam<KnownReduction> {};

// The octree merges as it reads (photo and noise have far more colours than
// it keeps), so its palette depends on every step it takes in order.
TEST_P(GifReduction, GivesThePaletteAndIndicesItAlwaysGave)
{
    const QImage reduced = ToGifPalette(GetParam().picture());
    EXPECT_EQ(Fingerprint(reduced), GetParam().fingerprint);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GifReduction,
    ::testing::Values(KnownReduction{"Photo", [] { return PhotoLikeImage(640, 480); }, 0xe57357bfUL},
                      KnownReduction{"Noise", [] { return NoiseImage(256, 256); }, 0x10abff23UL},
                      KnownReduction{"Photo24Bits", [] { return PhotoLikeImage(301, 203, QImage::Format_BGR888); },
                                     0xa2b02dabUL}),
    [](const ::testing::TestParamInfo<KnownReduction>& info) { return std::string(info.param.label); });

// Takes the first bytes it is given, then fails every write.
class DeviceThatFills : public QIODevice {
public:
    explicit DeviceThatFills(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        if (length > room_) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        room_ -= length;
        return length;
    }

private:
    qint64 room_;
};

[[nodiscard]] QByteArray Written(const std::function<void(QIODevice&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

TEST(GifRowsWrittenAsDithered, MakeTheFileOfTheWholeIndexImage)
{
    for (const QImage& picture : {PhotoLikeImage(1000, 600), PhotoLikeImage(1001, 577, QImage::Format_BGR888)}) {
        const QByteArray streamed = Written([&](QIODevice& out) { WriteGifPicture(picture, out); });
        const QByteArray whole = Written([&](QIODevice& out) { WriteGif(ToGifPalette(picture), out); });
        ASSERT_FALSE(streamed.isEmpty());
        EXPECT_TRUE(streamed == whole) << picture.width() << "x" << picture.height();
    }
}

// A device that fills up in the middle stops the dither on every thread and
// reaches the caller with the device's reason.
TEST(GifRowsWrittenAsDithered, FullDeviceStopsTheWorkAndSaysWhy)
{
    const QImage picture = PhotoLikeImage(1000, 600);
    DeviceThatFills device(40000);
    try {
        WriteGifPicture(picture, device);
        FAIL() << "the write reported success";
    } catch (const EPictureError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No space left"))) << e.Message().toStdString();
    }
}

} // namespace
