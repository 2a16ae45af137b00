// A folder of camera JPEGs marked from the command line: every copy keeps
// the blocks outside the mark as the photo has them, bit for bit, says what
// share of its blocks it coded again, and is about as large as the photo;
// a photo that cannot keep its blocks is re-encoded in full and says why;
// the closing line counts the copies made each way, and --reencode makes
// every copy the old way.
#include "ProgramRun.h"
#include "common/JpegFiles.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
class JpegBlocksRun : public CommandLine {
protected:
    void SetUp() override
    {
        CommandLine::SetUp();
        TJpegMaking camera;
        camera.size = {320, 240};
        Write("camera.jpg", camera);
        camera.sampling = TJpegSampling::S422;
        camera.restartInterval = 4;
        Write("restarts.jpg", camera);
        Put("jpeg/cmyk_adobe.jpg", "cmyk.jpg");
    }
    void Write(const char* name, const TJpegMaking& making) const
    {
        QFile out(InFolder(name));
        const QByteArray bytes = CameraLikeJpeg(making);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    }
    [[nodiscard]] ProgramRun MarkTheFolder(QStringList more = {}) const
    {
        more << QStringLiteral("--mark") << Mark() << QStringLiteral("--key=none") << QStringLiteral("--margin=0")
             << Folder();
        return Quillopix(more);
    }
    // The line the run printed for the file's copy.
    [[nodiscard]] static QString LineOf(const ProgramRun& run, const QString& original)
    {
        for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts))
            if (line.startsWith(original + QStringLiteral(" → ")))
                return line;
        return {};
    }
    // The blocks of the copy that differ from the photo's outside the MCUs
    // under the mark: a quarter of the shorter side wide (40 x 20 at
    // 60 x 30), in the bottom-right corner.
    [[nodiscard]] TBlockChanges ChangesOf(const char* original, const char* copy) const
    {
        const TJpegFileBlocks before = ReadJpegBlocks(FileBytes(InFolder(original)));
        const TJpegFileBlocks after = ReadJpegBlocks(FileBytes(InFolder(copy)));
        EXPECT_TRUE(before.read && after.read);
        return BlockChanges(before, after, McuPixelsCovering(before, {260, 210, 320, 240}));
    }
};
} // namespace

TEST_F(JpegBlocksRun, KeepsEveryBlockOutsideTheMarkAndSaysHowMuchWasCodedAgain)
{
    const ProgramRun run = MarkTheFolder();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("3 marked (2 in their own JPEG blocks, 1 re-encoded), 0 failed\n"));

    const QRegularExpression share(QStringLiteral("^.* → .*\\[1\\]\\.jpg \\((\\d+\\.\\d) % of blocks re-encoded\\)$"));
    for (const char* name : {"camera", "restarts"}) {
        SCOPED_TRACE(name);
        const QString original = QString::fromLatin1(name) + QStringLiteral(".jpg");
        const QString copy = QString::fromLatin1(name) + QStringLiteral("[1].jpg");
        const QRegularExpressionMatch said = share.match(LineOf(run, InFolder(original)));
        ASSERT_TRUE(said.hasMatch()) << run.out.toStdString();
        const TBlockChanges changes = ChangesOf(original.toLatin1().constData(), copy.toLatin1().constData());
        EXPECT_EQ(changes.outside, 0) << "blocks outside the mark lost their own coefficients";
        EXPECT_GT(changes.inside, 0) << "the mark is in the copy";
        EXPECT_NEAR(said.captured(1).toDouble(), 100.0 * static_cast<double>(changes.blocksInside) / changes.blocks, 0.05);
        const auto before = static_cast<double>(FileBytes(InFolder(original)).size());
        EXPECT_NEAR(static_cast<double>(FileBytes(InFolder(copy)).size()), before, 0.1 * before)
            << "as large as the photo, give or take the mark's blocks";
    }
    EXPECT_EQ(LineOf(run, InFolder("cmyk.jpg")),
              InFolder("cmyk.jpg") + QStringLiteral(" → ") + InFolder("cmyk[1].jpg") +
                  QStringLiteral(" (re-encoded in full: a CMYK picture)"));
}

TEST_F(JpegBlocksRun, ReencodeMakesEveryCopyDecodedAndEncodedWhole)
{
    const ProgramRun run = MarkTheFolder({QStringLiteral("--reencode")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("3 marked (0 in their own JPEG blocks, 3 re-encoded), 0 failed\n"));
    EXPECT_EQ(LineOf(run, InFolder("camera.jpg")), InFolder("camera.jpg") + QStringLiteral(" → ") +
                                                       InFolder("camera[1].jpg") +
                                                       QStringLiteral(" (re-encoded in full: as asked)"));
    EXPECT_GT(ChangesOf("camera.jpg", "camera[1].jpg").outside, 0) << "the whole photo went through the encoder";
}
