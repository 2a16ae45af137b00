// Files that declare far more picture than they hold, one or more for every
// reader and compression mode (made by tests/data/hostile/make-hostile.py),
// and names that are no regular file. Each is read the way the program
// reads a file by name (picconv --info, which loads like the window and the
// command line do) in a fresh process, so that the memory it takes is
// measured alone: each must be refused with its message, within 64 MB
// above what reading a small picture takes. A single allocation above 64 MB
// fails too where the sanitizers' allocator can tell. The time allowed is
// only a guard against hanging.

#include "FormatFixtures.h"
#include "MeasuredRun.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <vector>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {
constexpr long kAllowedKilobytes = 64 * 1024;

MeasuredRun PicconvInfo(const QString& file)
{
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    if (!asan.isEmpty())
        asan += u':';
    asan += QStringLiteral("allocator_may_return_null=1:max_allocation_size_mb=64");
    return RunMeasured(QStringLiteral(QPX_PICCONV), {QStringLiteral("--info"), file},
                       {QStringLiteral("ASAN_OPTIONS=") + asan});
}

// What reading a small, honest picture takes: the program itself.
long BaselineKilobytes()
{
    static const long baseline = [] {
        const MeasuredRun run = PicconvInfo(TestData(QStringLiteral("pcx/rgb24.pcx")));
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.err.toStdString();
        return run.peakKilobytes;
    }();
    return baseline;
}

void ExpectRefusedCheaply(const QString& file, const QString& message)
{
    const long baseline = BaselineKilobytes();
    const MeasuredRun run = PicconvInfo(file);
    ASSERT_TRUE(run.finished) << "no answer within the hang guard";
    if (message.isEmpty()) {
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    } else {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(message)) << "stderr: " << run.err.toStdString();
    }
    EXPECT_LE(run.peakKilobytes - baseline, kAllowedKilobytes)
        << "took " << (run.peakKilobytes - baseline) / 1024 << " MB above the " << baseline / 1024
        << " MB of a small picture";
}

struct HostileCase {
    const char* file;
    const char* message; // what the refusal says; empty: read, at no cost
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.file; }

class HostileFile : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, IsRefusedWithinItsMemory)
{
    ExpectRefusedCheaply(TestData(QStringLiteral("hostile/") + QString::fromLatin1(GetParam().file)),
                         QString::fromLatin1(GetParam().message));
}

// The message of every reader's bound for what a file's bytes can give.
#define DECLARES(size, bytes) "The file declares " size " pixels but holds only " #bytes " bytes"

const std::vector<HostileCase> kHostileFiles = {
        // BMP run-length data of one "end of bitmap" code.
        HostileCase{"bmp-rle8-declares-20000x20000.bmp", DECLARES("20000x20000", 60)},
        HostileCase{"bmp-rle4-declares-20000x20000.bmp", DECLARES("20000x20000", 60)},
        // A 331-byte baseline file patched to declare 20000x20000.
        HostileCase{"jpeg-baseline-declares-20000x20000.jpg", DECLARES("20000x20000", 331)},
        HostileCase{"jpeg-progressive-declares-20000x20000.jpg", DECLARES("20000x20000", 280)},
        HostileCase{"jpeg-baseline-declares-384x384.jpg", DECLARES("384x384", 331)},
        // Long enough for their declared 64x256, but the scan data meets the
        // end-of-picture marker after a quarter of the rows.
        HostileCase{"jpeg-baseline-hits-marker-in-data.jpg", "Invalid JPEG file: the picture data ends early"},
        HostileCase{"jpeg-progressive-hits-marker-in-data.jpg", "Invalid JPEG file: the picture data ends early"},
        HostileCase{"jpeg-progressive-150-scans.jpg", "Invalid JPEG file: more than 100 scans"},
        HostileCase{"gif-1x1-image-on-65535x6103-screen.gif", DECLARES("65535x6103", 35)},
        HostileCase{"gif-1x1-image-on-4500x4000-screen.gif",
                    "GIF error: the screen of 4500x4000 is far larger than its picture of 1x1"},
        HostileCase{"gif-4000x4000-image-data-ends-early.gif", DECLARES("4000x4000", 6062)},
        // A PNG whose rows could not come from its data, and one whose text
        // chunks would inflate to 128 MB: read, the text passed over.
        HostileCase{"png-declares-20000x20000.png", DECLARES("20000x20000", 312)},
        HostileCase{"png-chunk-length-claims-1.9gb.png", "PNG error: the file ends before the picture is complete"},
        HostileCase{"png-16-ztxt-chunks-of-8mb.png", ""},
        HostileCase{"ico-png-declares-20000x20000.ico", DECLARES("20000x20000", 312)},
        // TIFF: a strip of each compression the reader accepts.
        HostileCase{"tiff-deflate-declares-20000x20000.tif", DECLARES("20000x20000", 148)},
        HostileCase{"tiff-g4-declares-20000x20000.tif", DECLARES("20000x20000", 2625)},
        HostileCase{"tiff-g3-declares-20000x20000.tif", DECLARES("20000x20000", 2722)},
        HostileCase{"tiff-ccitt-rle-declares-20000x20000.tif", DECLARES("20000x20000", 2722)},
        HostileCase{"tiff-lzw-declares-20000x20000.tif", DECLARES("20000x20000", 2123)},
        HostileCase{"tiff-packbits-declares-20000x20000.tif", DECLARES("20000x20000", 2122)},
        HostileCase{"tiff-jpeg-declares-20000x20000.tif", DECLARES("20000x20000", 2124)},
        HostileCase{"tiff-lzma-declares-20000x20000.tif", DECLARES("20000x20000", 2122)},
        HostileCase{"tiff-zstd-declares-20000x20000.tif", DECLARES("20000x20000", 2122)},
        HostileCase{"tiff-webp-declares-20000x20000.tif", DECLARES("20000x20000", 2122)},
        HostileCase{"tiff-strip-past-end-of-file.tif",
                    "TIFF error: the picture data of strip 0 lies past the end of the file"},
        HostileCase{"tiff-unsupported-compression-declares-20000x20000.tif",
                    "TIFF error: compression scheme 9 is not supported"},
        // A JPEG 2000 code stream of one empty packet, named .jp2, and small
        // pictures laid out in more tiles or packets than their bytes hold.
        HostileCase{"jpeg2000-codestream-declares-20000x20000.jp2", DECLARES("20000x20000", 82)},
        HostileCase{"jpeg2000-240x240-in-tiles-of-1x1.j2k",
                    "JPEG 2000 error: the code stream declares 57600 tiles but holds only 268 bytes"},
        HostileCase{"jpeg2000-240x240-in-65535-layers.j2k",
                    "JPEG 2000 error: the code stream declares 65535 layers but holds only 268 bytes"},
        // Metafiles: a frame for nothing, and a real frame filled 4,000 times.
        HostileCase{"emf-declares-20000x20000.emf", DECLARES("20000x20000", 108)},
        HostileCase{"wmf-declares-20000x20000.wmf", DECLARES("20000x20000", 46)},
        HostileCase{"emf-4000-fills-of-the-frame.emf", "Invalid metafile: its drawing covers the picture more than 64 times"},
        // The other run-length readers.
        HostileCase{"pcx-declares-20000x20000.pcx", DECLARES("20000x20000", 160)},
        HostileCase{"tga-rle-declares-20000x20000.tga", DECLARES("20000x20000", 82)},
        HostileCase{"sgi-rle-declares-20000x20000.sgi", DECLARES("20000x20000", 536)},
        HostileCase{"psd-packbits-declares-20000x20000.psd", DECLARES("20000x20000", 104)},
        HostileCase{"pgm-declares-20000x20000.pgm", DECLARES("20000x20000", 35)},
};

INSTANTIATE_TEST_SUITE_P(EveryReader, HostileFile, testing::ValuesIn(kHostileFiles),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             return FixtureTestName(QString::fromLatin1(info.param.file));
                         });

// Every file that the recipe makes has its line in the table above.
TEST(HostileFiles, EveryFixtureIsInTheTable)
{
    const QStringList files = QDir(TestData(QStringLiteral("hostile"))).entryList(QDir::Files);
    for (const QString& file : files) {
        if (file.endsWith(QStringLiteral(".py")))
            continue;
        const bool listed = std::any_of(kHostileFiles.begin(), kHostileFiles.end(),
                                        [&](const HostileCase& c) { return file == QLatin1String(c.file); });
        EXPECT_TRUE(listed) << file.toStdString();
    }
}

// Names that are not regular files are refused at once, whatever their
// extension says, and so is a file larger than its format's largest picture.
enum class NotAPictureFile { LinkToDevice, Fifo, Socket, Directory, HugeSparseFile };

struct NameCase {
    NotAPictureFile kind;
    const char* name;
    const char* message;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NotARegularFile : public testing::TestWithParam<NameCase> {};

TEST_P(NotARegularFile, IsRefusedBeforeReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(GetParam().name));
    const QByteArray native = QFile::encodeName(path);
    switch (GetParam().kind) {
    case NotAPictureFile::LinkToDevice: ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0); break;
    case NotAPictureFile::Fifo: ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); break;
    case NotAPictureFile::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(native.size(), qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        break;
    }
    case NotAPictureFile::Directory: ASSERT_TRUE(QDir().mkdir(path)); break;
    case NotAPictureFile::HugeSparseFile: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 7 GB of nothing: more than the largest JPEG picture's file takes.
        ASSERT_TRUE(file.resize(qint64{7} << 30));
        break;
    }
    }
    ExpectRefusedCheaply(path, QString::fromLatin1(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Names, NotARegularFile,
    testing::Values(NameCase{NotAPictureFile::LinkToDevice, "photo.jpg", "Not a regular file"},
                    NameCase{NotAPictureFile::Fifo, "pipe.png", "Not a regular file"},
                    NameCase{NotAPictureFile::Socket, "socket.gif", "Not a regular file"},
                    NameCase{NotAPictureFile::Directory, "folder.bmp", "Is a directory"},
                    NameCase{NotAPictureFile::HugeSparseFile, "huge.jpg", "more than the largest picture of its kind"}),
    [](const testing::TestParamInfo<NameCase>& info) { return FixtureTestName(QString::fromLatin1(info.param.name)); });
} // namespace
