// The load dialog's preview: made off the user-interface thread from a
// reduced decode, shown when ready, and left empty for files that cannot be
// previewed cheaply.
#include "common/TestSupport.h"
#include "mark/PictureDialog.h"
#include "picture/JpegPatching.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return data;
}

QByteArray Fixture(const char* name)
{
    QFile file(TestData(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

struct DialogCase {
    const char* name;
    const char* fileName;
    std::function<QByteArray()> build;
    const char* tooltip; // empty: no preview
    QSize shown;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class PicturePreviewInDialog : public testing::TestWithParam<DialogCase> {
protected:
    QTemporaryDir dir;
    TOpenPictureDialog dialog{nullptr};

    QString Write(const char* fileName, const QByteArray& data)
    {
        const QString name = dir.filePath(QString::fromLatin1(fileName));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return name;
    }
};

TEST_P(PicturePreviewInDialog, AppearsWhenReadyOrNotAtAll)
{
    const QString name = Write(GetParam().fileName, GetParam().build());
    dialog.ShowPreview(name);
    // Made elsewhere: nothing shows before the dialog's own thread returns
    // to its event loop.
    EXPECT_TRUE(dialog.PreviewPending());
    EXPECT_TRUE(dialog.Preview()->pixmap().isNull());
    ASSERT_TRUE(WaitUntil([&] { return !dialog.PreviewPending(); }, 20000));
    const QString tooltip = QString::fromLatin1(GetParam().tooltip);
    EXPECT_EQ(dialog.Preview()->toolTip(), tooltip);
    if (tooltip.isEmpty())
        EXPECT_TRUE(dialog.Preview()->pixmap().isNull());
    else
        EXPECT_EQ(dialog.Preview()->pixmap().size(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PicturePreviewInDialog,
    testing::Values(
        DialogCase{"SmallPng", "small.png", [] { return Encoded(PhotoLikeImage(100, 50), "PNG"); }, "100 x 50",
                   {100, 50}},
        DialogCase{"LargeJpegFromAReducedDecode", "large.jpg",
                   [] { return Encoded(PhotoLikeImage(4000, 3000), "JPEG"); }, "4000 x 3000", {160, 120}},
        DialogCase{"LargeProgressiveJpegHasNone", "progressive.jpg",
                   [] { return WithComments(WithJpegSize(Fixture("jpeg/progressive.jpg"), 6000, 6000), 3); }, "",
                   {}},
        DialogCase{"HostileGifHasNone", "screen.gif",
                   [] { return Fixture("hostile/gif-1x1-image-on-65535x6103-screen.gif"); }, "", {}},
        DialogCase{"DamagedPngHasNone", "damaged.png", [] { return Fixture("hostile/png-declares-20000x20000.png"); },
                   "", {}}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// A newer choice wins: the preview of a file chosen before shows only if
// nothing was chosen after it.
TEST_F(PicturePreviewInDialog, ShowsOnlyTheLastChosenFile)
{
    const QString first = Write("first.jpg", Encoded(PhotoLikeImage(4000, 3000), "JPEG"));
    const QString second = Write("second.png", Encoded(PhotoLikeImage(30, 20), "PNG"));
    dialog.ShowPreview(first);
    dialog.ShowPreview(second);
    ASSERT_TRUE(WaitUntil([&] { return !dialog.PreviewPending(); }, 20000));
    EXPECT_EQ(dialog.Preview()->toolTip(), QStringLiteral("30 x 20"));
    // A result of the first that was still on its way changes nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Preview()->toolTip(), QStringLiteral("30 x 20"));

    const QString folder = dir.path();
    dialog.ShowPreview(folder);
    EXPECT_FALSE(dialog.PreviewPending());
    EXPECT_TRUE(dialog.Preview()->pixmap().isNull());
}
} // namespace
