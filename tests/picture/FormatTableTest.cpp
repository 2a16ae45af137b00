// The lists the program shows and tests names against are all derived from
// the table of formats; these are the texts they must come out as.

#include "picture/formats/FormatTable.h"
#include "picture/formats/Registry.h"
#include "picture/io/saving_names.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// RegistryFileMask gives 49 patterns for 49 kinds, so the registry indices line up with pattern
// positions: 11 is *.tga and 44 is the upper-case *.PNG, a kind of its own next to *.png.
TEST(FormatTable, RegistryListsEveryKindInRegistrationOrder)
{
    const QString expected = QStringLiteral(
        "*.bmp;*.ico;*.wmf;*.emf;*.jfif;*.jpg;*.jpe;*.jpeg;*.msk;*.rle;*.dib;*.tga;*.vst;*.vda;*.win;*.icb;"
        "*.tif;*.tiff;*.fax;*.eps;*.pcx;*.pcc;*.scr;*.rpf;*.rla;*.sgi;*.rgba;*.rgb;*.bw;*.psd;*.pdd;*.ppm;"
        "*.pgm;*.pbm;*.cel;*.pic;*.pcd;*.gif;*.cut;*.psp;*.pfr;*.tub;*.png;*.ged;*.PNG;*.GIF;*.jp2;*.j2k;*.jpc");
    EXPECT_EQ(RegistryFileMask(), expected);
    ASSERT_EQ(PictureRegistry().size(), 49U);
    EXPECT_EQ(PictureRegistry()[11].description, QStringLiteral("Truevision images"));
    EXPECT_EQ(PictureRegistry()[44].description, QStringLiteral("Portable Network Graphics"));
    EXPECT_EQ(PictureRegistry()[48].description, QStringLiteral("JPEG 2000 code streams"));
}

// A kind without a reader is one whose create is empty; they are collected in registration order,
// so this list checks both membership and order.
TEST(FormatTable, KindsWithoutAReaderAreTheTwelveForeignOnes)
{
    QStringList withoutReader;
    for (const GraphicKind& kind : PictureRegistry())
        if (!kind.create)
            withoutReader << kind.extension;
    EXPECT_EQ(withoutReader, QStringLiteral("msk eps rpf rla cel pic pcd cut psp pfr tub ged").split(u' '));
}

TEST(FormatTable, WritableExtensionsAreTheSevenInSaveOrder)
{
    // The writable extensions are joined with no separator, each keeping its dot, in the order the
    // save dialog lists them.
    EXPECT_EQ(WritableExtensionsText(), QStringLiteral(".bmp.jpg.png.gif.tga.jp2.emf"));
    // Matching ignores case: a.BMP and a.Png are accepted.
    for (const char* name : {"a.BMP", "a.jpg", "a.Png", "a.gif", "a.tga", "a.jp2", "a.emf"})
        EXPECT_FALSE(WritableExtension(QString::fromLatin1(name)).isEmpty()) << name;
    // Readable kinds such as jpeg, tif and ico are not writable; a.jp, a prefix of jp2, and a name
    // with no extension both give an empty result.
    for (const char* name : {"a.jpeg", "a.tif", "a.ico", "a.jp", "a"})
        EXPECT_TRUE(WritableExtension(QString::fromLatin1(name)).isEmpty()) << name;
}

TEST(FormatTable, DialogFiltersComeOutAsTheWindowsShowThem)
{
    // The first pair joins every pattern: commas inside the description, semicolons in the
    // pattern. Each pair is description|patterns, and pairs are joined by |.
    EXPECT_EQ(WritableFormatsFilter(),
              QStringLiteral(
                  "All images(*.bmp,*.jpg,*.png,*.gif,*.tga,*.jp2,*.emf)|*.bmp;*.jpg;*.png;*.gif;*.tga;*.jp2;*.emf|"
                  "Bitmap (*.bmp)|*.bmp|JPEG Image (*.jpg)|*.jpg|PNG Image (*.png)|*.png|GIF Image (*.gif)|*.gif|"
                  "Targa Image (*.tga)|*.tga|JPEG2000 (*.jp2)|*.jp2|Enh Metafile (*.emf)|*.emf"));
    // The argument is put before every description but never before a pattern.
    EXPECT_EQ(WritableFormatsFilter(u" "),
              QStringLiteral(
                  " All images(*.bmp,*.jpg,*.png,*.gif,*.tga,*.jp2,*.emf)|*.bmp;*.jpg;*.png;*.gif;*.tga;*.jp2;*.emf|"
                  " Bitmap (*.bmp)|*.bmp| JPEG Image (*.jpg)|*.jpg| PNG Image (*.png)|*.png| GIF Image (*.gif)|*.gif|"
                  " Targa Image (*.tga)|*.tga| JPEG2000 (*.jp2)|*.jp2| Enh Metafile (*.emf)|*.emf"));
}
} // namespace
