// The picconv developer tool, run as a separate program: conversion by the
// target's extension, the --info line, and failures reported on standard
// error with exit code 1.

#include "FormatFixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Holds what one run of the tool gave back; exitCode stays -1 and both texts stay empty when the
// process did not finish normally, so no exit-code check can pass by accident.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun Picconv(const QStringList& args)
{
    QProcess process;
    // QPX_PICCONV is the tool's path as a string literal from the build; the arguments are passed
    // as they are, without a shell.
    process.start(QStringLiteral(QPX_PICCONV), args);
    ToolRun run;
    // Waits up to 120000 ms (two minutes); a timeout, a failed start or a crash records a test
    // failure and returns the empty run.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "picconv did not finish normally: " << process.errorString().toStdString();
        return run;
    }
    run.exitCode = process.exitCode();
    // Both streams are read only after the process has ended, and each is decoded as UTF-8.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The line --info prints: size, pixel format, the transparency settings and
// the transparent colour (the bottom-left pixel in auto mode). Sizes and
// pixels as ImageMagick reads the files.
struct InfoCase {
    // Path below the test data folder, resolved with TestData.
    const char* fixture;
    // The expected line without its newline; the test appends exactly one '\n'.
    const char* line;
};

// Lets gtest name a failing case by its fixture instead of dumping the struct's bytes.
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.fixture; }

class PicconvInfo : public testing::TestWithParam<InfoCase> {};

TEST_P(PicconvInfo, PrintsSizeFormatAndTransparencyOnOneLine)
{
    const QString file = TestData(QString::fromLatin1(GetParam().fixture));
    const ToolRun run = Picconv({QStringLiteral("--info"), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Exact equality: the tool must print this one line and nothing else on standard output.
    EXPECT_EQ(run.out, QString::fromLatin1(GetParam().line) + u'\n');
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PicconvInfo,
    testing::Values(InfoCase{"pcx/rgb24.pcx", "23x17 pf32bit transparent=0 mode=auto color=000000"},
                    // The colour that the GIF's transparent index names.
                    InfoCase{"gif/transparent.gif", "24x16 pf32bit transparent=1 mode=fixed color=FF0000"},
                    // A 21 x 19 icon is loaded at the 64 x 64 that icons are drawn at;
                    // its bottom-left pixel (0, 18) is 2E76DA.
                    InfoCase{"ico/mask8.ico", "64x64 pf32bit transparent=1 mode=auto color=2E76DA"}),
    [](const testing::TestParamInfo<InfoCase>& info) {
        // The instance is named after its fixture path, so each picture gets its own test name.
        return FixtureTestName(QString::fromLatin1(info.param.fixture));
    });

class PicconvConvert : public testing::TestWithParam<const char*> {};

TEST_P(PicconvConvert, WritesTheFormatTheTargetNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The target is "out." plus the parameter, so the extension alone tells the tool which format
    // to write.
    const QString target = dir.filePath(QStringLiteral("out.") + QString::fromLatin1(GetParam()));
    const ToolRun run = Picconv({TestData(QStringLiteral("psd/rgb-rle.psd")), target});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A successful conversion prints nothing on standard output.
    EXPECT_TRUE(run.out.isEmpty());
    // Qt reads the written file by its content; the lossless formats give the source back.
    const QImage written(target);
    ASSERT_FALSE(written.isNull());
    // Only the JPEG case may differ, by up to 40 per channel; the lossless formats must match the
    // source exactly.
    const bool lossy = QByteArray(GetParam()) == "jpg";
    ExpectSameColours(written, QImage(TestData(QStringLiteral("psd/source.png"))), GetParam(), lossy ? 40 : 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PicconvConvert, testing::Values("png", "bmp", "jpg", "gif"));

struct FailureCase {
    const char* name;
    QStringList args; // "@" stands for the temporary folder
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PicconvFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(PicconvFailure, ExitsWithOneAndTheMessageAndWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList args;
    // Each argument is taken by value, so the replacements below change a copy and not the shared
    // test parameter.
    for (QString arg : GetParam().args)
        args << arg.replace(u'@', dir.path()).replace(QStringLiteral("DATA"), TestData(QString()));
    const ToolRun run = Picconv(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(GetParam().message))) << run.err.toStdString();
    // The temporary folder starts empty and the missing input also lives there, so any file left
    // in it was written by the tool.
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "a file was written";
}

// Each case names the substring that standard error must contain; the message need not be the
// whole of it.
INSTANTIATE_TEST_SUITE_P(
    Faults, PicconvFailure,
    testing::Values(FailureCase{"no_arguments", {}, "usage: picconv"},
                    FailureCase{"missing_input", {QStringLiteral("@/none.png"), QStringLiteral("@/out.png")},
                                "Cannot open file"},
                    FailureCase{"unknown_input_extension",
                                {QStringLiteral("DATA/pcx/make-fixtures.sh"), QStringLiteral("@/out.png")},
                                "Unknown picture file extension (.sh)"},
                    FailureCase{"unwritable_extension",
                                {QStringLiteral("DATA/pcx/rgb24.pcx"), QStringLiteral("@/out.xyz")},
                                "Cannot write"},
                    FailureCase{"info_of_a_missing_file",
                                {QStringLiteral("--info"), QStringLiteral("DATA/ico/source.png.ico")},
                                "Cannot open file"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A valid PCX cut to its first 200 bytes must be refused by the PCX reader itself, with its own
// message behind the "Invalid PCX file: " prefix.
TEST(Picconv, ADamagedPictureIsReportedWithTheReadersMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString damaged = dir.filePath(QStringLiteral("cut.pcx"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // first(200) needs the fixture to be at least 200 bytes long.
    file.write(FileBytes(TestData(QStringLiteral("pcx/rgb24.pcx"))).first(200));
    file.close();
    const ToolRun run = Picconv({damaged, dir.filePath(QStringLiteral("out.png"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Invalid PCX file: "))) << run.err.toStdString();
    // A failed read must not leave a partial out.png behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.png"))));
}
} // namespace
