// Every reader backed by a codec library decodes its fixtures to the pixels
// of the picture they were made from.

#include "PixelCompare.h"
#include "common/TestSupport.h"
#include "picture/formats/Registry.h"

#include <gtest/gtest.h>

namespace {
// One library-decoded fixture: the class the registry must pick, the format of its raster, and the
// reference picture with the largest allowed channel difference.
struct ReaderCase {
    const char* fixture;
    const char* className;
    QImage::Format format; // of the decoded raster
    const char* reference;
    int tolerance; // lossy formats differ a little from their source
    // Set for fixtures whose red pixels are the transparent ones.
    bool redIsTransparent = false;
};

// Shows the fixture path in gtest failure messages.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.fixture; }

class ReaderPixels : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderPixels, DecodesToTheSourcePixels)
{
    const ReaderCase& c = GetParam();
    // The class is chosen from the file name alone; only the next line reads the data.
    std::unique_ptr<TGraphic> graphic = CreateGraphicForFile(TestData(QString::fromLatin1(c.fixture)));
    ASSERT_NO_THROW(graphic->LoadFromFile(TestData(QString::fromLatin1(c.fixture))));
    EXPECT_STREQ(graphic->ClassName(), c.className);

    QImage reference(TestData(QString::fromLatin1(c.reference)));
    ASSERT_FALSE(reference.isNull());
    reference = reference.convertToFormat(QImage::Format_RGB32);
    // Red reference pixels are turned white, because a transparent picture is rendered onto white
    // and its keyed pixels show the ground.
    if (c.redIsTransparent)
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x)
                if (reference.pixel(x, y) == qRgb(255, 0, 0))
                    reference.setPixel(x, y, qRgb(255, 255, 255));
    // The flag must agree both ways, so an opaque fixture that came out transparent also fails.
    EXPECT_EQ(graphic->Transparent(), c.redIsTransparent);
    const int difference = MaxChannelDifference(RenderOnWhite(*graphic), reference);
    // A negative difference fails this check, and the message gives the decoded size for
    // comparison with the reference.
    EXPECT_GE(difference, 0) << "size " << graphic->Width() << "x" << graphic->Height();
    EXPECT_LE(difference, c.tolerance);
}

// The raster comes in the format the table names. A 32-bit pixel's fourth
// byte must be 0xFF, or code that reads the bitmap as having alpha sees a
// see-through picture.
TEST_P(ReaderPixels, DecodesToItsFormatWithThirtyTwoBitPixelsOpaque)
{
    const ReaderCase& c = GetParam();
    std::unique_ptr<TGraphic> graphic = CreateGraphicForFile(TestData(QString::fromLatin1(c.fixture)));
    graphic->LoadFromFile(TestData(QString::fromLatin1(c.fixture)));
    const QImage image = graphic->RasterImage();
    ASSERT_EQ(image.format(), c.format);
    // Only RGB32 rasters have a fourth byte to check; indexed ones end the test here.
    if (c.format != QImage::Format_RGB32)
        return; // no fourth byte
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.constScanLine(y)[x * 4 + 3], 0xFF) << x << "," << y;
}

// Lossy JPEG gets 12 levels for colour and 4 for grey; the lossless formats must match exactly.
// The CMYK TIFF is its own reference, so this reader is compared with Qt's reading of the same
// file.
INSTANTIATE_TEST_SUITE_P(
    LibraryReaders, ReaderPixels,
    ::testing::Values(ReaderCase{"jpeg/rgb.jpg", "TJPEGImage", QImage::Format_RGB32, "reference/gradient.ppm", 12},
                      ReaderCase{"jpeg/progressive.jpg", "TJPEGImage", QImage::Format_RGB32, "reference/gradient.ppm", 12},
                      ReaderCase{"jpeg/grey.jpg", "TJPEGImage", QImage::Format_RGB32, "reference/gradient.pgm", 4},
                      ReaderCase{"jpeg/cmyk_adobe.jpg", "TJPEGImage", QImage::Format_RGB32, "reference/gradient.ppm", 12},
                      ReaderCase{"jpeg/ycck_adobe.jpg", "TJPEGImage", QImage::Format_RGB32, "reference/gradient.ppm", 12},
                      ReaderCase{"jpeg/cmyk_plain.jpg", "TJPEGImage", QImage::Format_RGB32, "reference/gradient.ppm", 12},
                      ReaderCase{"gif/plain.gif", "TGIFImage", QImage::Format_Indexed8, "reference/blocks.ppm", 0},
                      ReaderCase{"gif/interlaced.gif", "TGIFImage", QImage::Format_Indexed8, "reference/blocks.ppm", 0},
                      ReaderCase{"gif/transparent.gif", "TGIFImage", QImage::Format_Indexed8, "reference/blocks.ppm", 0, true},
                      ReaderCase{"tiff/lzw.tif", "TTIFFGraphic", QImage::Format_RGB32, "reference/gradient.ppm", 0},
                      ReaderCase{"tiff/deflate.tif", "TTIFFGraphic", QImage::Format_RGB32, "reference/gradient.ppm", 0},
                      ReaderCase{"tiff/grey_packbits.tif", "TTIFFGraphic", QImage::Format_RGB32, "reference/gradient.pgm", 0},
                      ReaderCase{"tiff/palette.tif", "TTIFFGraphic", QImage::Format_RGB32, "reference/blocks.ppm", 0},
                      // The CMYK file is not an exact copy of its source; Qt reads it independently.
                      ReaderCase{"tiff/cmyk.tif", "TTIFFGraphic", QImage::Format_RGB32, "tiff/cmyk.tif", 1},
                      ReaderCase{"jpeg2000/rgb.jp2", "TJpeg2000Bitmap", QImage::Format_RGB32, "reference/gradient.ppm", 0},
                      ReaderCase{"jpeg2000/rgb.j2k", "TJpeg2000Bitmap", QImage::Format_RGB32, "reference/gradient.ppm", 0},
                      ReaderCase{"jpeg2000/grey.jpc", "TJpeg2000Bitmap", QImage::Format_RGB32, "reference/gradient.pgm", 0}));
} // namespace
