// The registry's extensions of the hand-decoded kinds reach the reader of
// their family, through the picture class table and the generic load alike.

#include "FormatFixtures.h"
#include "picture/formats/Registry.h"
#include "picture/io/loading.h"
#include "picture/model/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// An extension to register, a fixture of that family to copy under it, the class expected for it,
// and the size of the loaded bitmap.
struct KindCase {
    const char* extension;
    const char* fixture;
    const char* className;
    QSize size; // of the loaded bitmap
};

// Shows the extension in gtest failure messages.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.extension; }

class RegisteredKind : public testing::TestWithParam<KindCase> {};

TEST_P(RegisteredKind, LoadsThroughTheReaderOfItsFamily)
{
    const KindCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The fixture is copied under a neutral name with the case's extension, so only the extension
    // can pick the reader.
    const QString name = dir.filePath(QStringLiteral("picture.") + QString::fromLatin1(c.extension));
    ASSERT_TRUE(QFile::copy(TestData(QString::fromLatin1(c.fixture)), name));

    EXPECT_STREQ(CreateGraphicForFile(name)->ClassName(), c.className);
    EXPECT_TRUE(IsRegisteredGraphicFile(name));
    // This goes through the generic loader rather than the class found above, so both paths are
    // covered.
    const std::unique_ptr<TBitmap> bitmap = LoadBitmapFromFile(name);
    EXPECT_EQ(QSize(bitmap->Width(), bitmap->Height()), c.size);
}

// The PCX case checks that extensions match whatever their case. pcc and scr are extra PCX
// extensions, and pdd is read by the PSD class.
INSTANTIATE_TEST_SUITE_P(
    Extensions, RegisteredKind,
    testing::Values(KindCase{"pcx", "pcx/rgb24.pcx", "TPCXGraphic", {23, 17}},
                    KindCase{"PCX", "pcx/ega4.pcx", "TPCXGraphic", {21, 9}},
                    KindCase{"pcc", "pcx/palette8.pcx", "TPCXGraphic", {23, 17}},
                    KindCase{"scr", "pcx/mono1.pcx", "TPCXGraphic", {19, 7}},
                    KindCase{"ico", "ico/mask8.ico", "TIcon", {64, 64}},
                    KindCase{"ppm", "netpbm/p6.ppm", "TPPMGraphic", {23, 17}},
                    KindCase{"pgm", "netpbm/p2.pgm", "TPPMGraphic", {23, 17}},
                    KindCase{"pbm", "netpbm/p4.pbm", "TPPMGraphic", {23, 17}},
                    KindCase{"sgi", "sgi/rgb-rle.sgi", "TSGIGraphic", {23, 17}},
                    KindCase{"rgb", "sgi/rgb-verbatim.rgb", "TSGIGraphic", {23, 17}},
                    KindCase{"rgba", "sgi/rgba-rle.rgba", "TSGIGraphic", {23, 17}},
                    KindCase{"bw", "sgi/grey-rle.bw", "TSGIGraphic", {23, 17}},
                    KindCase{"psd", "psd/rgb-rle.psd", "TPSDGraphic", {23, 17}},
                    KindCase{"pdd", "psd/rgba-rle.pdd", "TPSDGraphic", {23, 17}}),
    [](const testing::TestParamInfo<KindCase>& info) {
        // The suffix keeps pcx and PCX apart, since gtest needs unique test names.
        return std::string(info.param.extension) + (QChar(QLatin1Char(info.param.extension[0])).isUpper() ? "_upper" : "");
    });

TEST(RegisteredKind, PcxAndIconsHaveTheirOwnPictureClass)
{
    // The names given mix upper and lower case. The returned class is a factory, which is called
    // below to make a picture and read its class name.
    const TGraphicClass pcx = GraphicClassForExtension(QStringLiteral("a.Pcx"));
    const TGraphicClass ico = GraphicClassForExtension(QStringLiteral("a.ICO"));
    ASSERT_NE(pcx, nullptr);
    ASSERT_NE(ico, nullptr);
    EXPECT_STREQ(pcx()->ClassName(), "TPCXGraphic");
    EXPECT_STREQ(ico()->ClassName(), "TIcon");
}

// The result must be opaque, and its colours must match the source picture the PCX was made from.
TEST(RegisteredKind, LoadedPicturesDrawTheirPixels)
{
    // The 24-bit PCX and its source picture, through the whole loading path.
    const std::unique_ptr<TBitmap> bitmap = LoadBitmapFromFile(TestData(QStringLiteral("pcx/rgb24.pcx")));
    EXPECT_FALSE(bitmap->Transparent());
    ExpectSameColours(bitmap->Image(), QImage(TestData(QStringLiteral("pcx/source.png"))), "rgb24.pcx");
}

TEST(RegisteredKind, AKindWithoutAReaderIsNamedInTheMessage)
{
    // .psp is a known kind with no reader, so creating a picture for it must throw. Returning
    // normally is itself a failure.
    try {
        (void)CreateGraphicForFile(QStringLiteral("/tmp/picture.psp"));
        ADD_FAILURE() << "a reader was found";
    } catch (const EInvalidGraphic& e) {
        // The message must name both the kind's description and its extension.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Paintshop Pro images"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral(".psp"))) << e.Message().toStdString();
    }
}
} // namespace
