// Marked copies with a text mark: each copy's fields filled from its own
// file, the text drawn at the copy's full size, and a file whose fields
// leave the text empty failing with nothing left behind.
#include "common/Exiv2Tool.h"
#include "common/TestSupport.h"
#include "compose/MarkedCopy.h"
#include "compose/TextMarkSource.h"
#include "picture/io/PhotoMetadata.h"
#include "picture/model/Error.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A plain PNG photo whose EXIF names its artist (none when artist is empty).
[[nodiscard]] QString PhotoBy(const QTemporaryDir& dir, const QString& name, const QString& artist)
{
    const QString file = dir.filePath(name);
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(qRgb(40, 90, 140));
    EXPECT_TRUE(picture.save(file, "PNG"));
    if (!artist.isEmpty()) {
        EXPECT_TRUE(SetMetadataWithExiv2(file, {QStringLiteral("set Exif.Image.Artist ") + artist,
                                                QStringLiteral("set Exif.Photo.DateTimeOriginal 2021:02:03 04:05:06")}));
    }
    return file;
}

[[nodiscard]] TMarkJob ArtistAndYear()
{
    TTextMark text;
    text.text = QStringLiteral("© {artist} {year}");
    text.family = QStringLiteral("DejaVu Sans");
    text.outline = {QColor(10, 10, 10), 0.05};
    TMarkJob job;
    job.mark = TextMarkSettings(text, 255);
    job.placement = PlacementAt(TAnchor::BottomRight, 0.03, 0.6);
    return job;
}
} // namespace

TEST(TextMarkCopy, EveryCopyGetsItsOwnFieldsDrawnAtItsFullSize)
{
    QTemporaryDir dir;
    const TMarkJob job = ArtistAndYear();
    for (const char* artist : {"Alex Rivera", "Sam"}) {
        SCOPED_TRACE(artist);
        const QString file = PhotoBy(dir, QString::fromUtf8(artist) + QStringLiteral(".png"), QString::fromUtf8(artist));
        const std::optional<QString> copy = WriteMarkedCopy(file, job);
        ASSERT_TRUE(copy.has_value());
        // What the copy must be: the text with this photo's values, laid
        // where the placement puts a text of that size.
        const QImage original(file);
        const TMarkSettings filled =
            MarkForPicture(job.mark, PictureFieldsOf(file, ReadPhotoMetadata(FileBytes(file)).Fields()));
        EXPECT_EQ(filled.text.text, QStringLiteral("© %1 2021").arg(QString::fromUtf8(artist)));
        const TRect target = PlacedRect(job.placement, filled.source.size(), original.size());
        const QImage expected = ComposedPicture(original, filled, target);
        const QImage written = UprightImage(*copy).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(written.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                differing += written.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
        EXPECT_NE(written, original.convertToFormat(QImage::Format_RGB32)) << "marked";
    }
}

TEST(TextMarkCopy, OfAFileWithoutTheFieldsFailsAndLeavesNothing)
{
    QTemporaryDir dir;
    TMarkJob job = ArtistAndYear();
    job.mark = TextMarkSettings({QStringLiteral("{artist}\n{camera}"), QStringLiteral("DejaVu Sans"), {}, Qt::white,
                                 {}, {}, TTextAlignment::Centre},
                                255);
    const QString file = PhotoBy(dir, QStringLiteral("anonymous.png"), {});
    EXPECT_THROW((void)WriteMarkedCopy(file, job), EPictureError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("anonymous.png")});
}
