// Marks laid on a JPEG photo in its own blocks, for every orientation the
// photo may be stored in: the marks are placed on the upright picture, and
// the copy, stood up by its orientation tag as a viewer does, shows them
// there as a full decode, composition and encode does, while everything
// beyond the MCUs under them is the original's own picture.
#include "common/JpegFiles.h"
#include "common/TestSupport.h"
#include "compose/JpegMarking.h"
#include "picture/io/photo.h"
#include "picture/model/Bitmap.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {
// A mark that shows which way it lies: blue on its left fading to red on its
// right, green growing downwards; opaque.
[[nodiscard]] QImage WhichWayMark(int width, int height)
{
    QImage mark(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int red = x * 255 / (width - 1);
            mark.setPixel(x, y, qRgb(red, y * 255 / (height - 1), 255 - red));
        }
    return mark;
}

// Whether the pixel lies farther than margin from the rectangle.
[[nodiscard]] bool FarFrom(const TRect& r, int x, int y, int margin)
{
    return x < r.Left - margin || x >= r.Right + margin || y < r.Top - margin || y >= r.Bottom + margin;
}

class JpegMarkingOf : public testing::TestWithParam<int> {};
} // namespace

TEST_P(JpegMarkingOf, APhotoInAnyOrientationShowsTheMarksWherePlacedUprightAndKeepsTheRest)
{
    TJpegMaking making;
    making.size = {203, 157};
    making.orientation = GetParam();
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile file(original);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(CameraLikeJpeg(making));
    }
    const QByteArray bytes = FileBytes(original);
    const TPhoto photo = LoadPhoto(original, bytes);

    // Two marks, the second over part of the first: laid in their order.
    const std::vector<TLaidMark> marks = {
        {{WhichWayMark(70, 35), {}, 255}, {25, 33, 95, 68}, {25, 33, 95, 68}},
        {{WhichWayMark(40, 40), {}, 200}, {80, 50, 120, 90}, {0, 0, 1000, 1000}},
    };
    QImage reference = photo.bitmap->Image();
    for (const TLaidMark& mark : marks)
        reference = ComposedPicture(reference, mark.mark, mark.target, mark.clip);

    const auto written = WriteJpegCopyInBlocks(bytes, photo.metadata, marks, NumberedNamesBeside(original, ".jpg"),
                                               TMarkRecord{QStringLiteral("photo.jpg")});
    ASSERT_TRUE(std::holds_alternative<TBlockCopyWritten>(written)) << "refused";
    const TBlockCopyWritten& copy = std::get<TBlockCopyWritten>(written);
    EXPECT_EQ(copy.name, dir.filePath(QStringLiteral("photo[1].jpg")));
    EXPECT_GT(copy.blocksCoded, 0);
    EXPECT_LT(copy.blocksCoded, copy.blocksInPicture / 2);

    const QImage shown = UprightImage(copy.name).convertToFormat(QImage::Format_RGB32);
    const QImage before = UprightImage(original).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), reference.size());
    // Under the marks, as the full path composes them, give or take the JPEG
    // coding of saturated colours at halved resolution (away from the marks'
    // edges, where the halved colours mix mark and photo); a mark turned or
    // mirrored the wrong way would miss by far more.
    const QImage composed = reference.convertToFormat(QImage::Format_RGB32);
    EXPECT_LE(LargestDifference(shown, composed, {27, 35, 78, 66}), 32) << "the first mark, where it stays uncovered";
    EXPECT_LE(LargestDifference(shown, composed, {82, 52, 118, 88}), 32) << "the second mark";
    // Beyond the MCUs that cover the marks together (16 pixels at most
    // beyond them, and the colours' upsampling), the picture is the
    // original's own, pixel for pixel.
    const TRect box{25, 33, 120, 90};
    int changedFarAway = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (FarFrom(box, x, y, 18) && shown.pixel(x, y) != before.pixel(x, y))
                ++changedFarAway;
    EXPECT_EQ(changedFarAway, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, JpegMarkingOf, testing::Range(1, 9),
                         [](const testing::TestParamInfo<int>& info) { return "Orientation" + std::to_string(info.param); });
