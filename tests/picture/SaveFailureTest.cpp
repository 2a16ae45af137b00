// A save that cannot complete says why, leaves no file behind and leaves a
// file that was there before as it was.

#include "SaveTestSupport.h"

#include "picture/io/saving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

enum class Fault { MissingFolder, ReadOnlyFolder, FullFileSystem, FolderOfThatName };

// A place to save into where the fault happens. The picture's file name
// is picture.<ext> in Folder().
class FaultyTarget {
public:
    explicit FaultyTarget(Fault fault)
        : fault_(fault),
          fs_(fault == Fault::FullFileSystem ? 96 * 1024 : 1024 * 1024, false)
    {
        if (fault_ == Fault::MissingFolder) {
            folder_ = plain_.filePath(QStringLiteral("no such folder"));
            usable_ = true;
            return;
        }
        if (fault_ == Fault::FolderOfThatName) {
            folder_ = plain_.path();
            usable_ = true;
            return;
        }
        if (fault_ == Fault::ReadOnlyFolder && geteuid() != 0) {
            // Without root, file modes stop writing.
            folder_ = plain_.path();
            usable_ = QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        // As root, modes do not stop writing: a read-only file system does.
        folder_ = fs_.Path();
        usable_ = fs_.Available();
    }
    ~FaultyTarget()
    {
        QFile::setPermissions(plain_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    FaultyTarget(const FaultyTarget&) = delete;
    FaultyTarget& operator=(const FaultyTarget&) = delete;

    [[nodiscard]] bool Usable() const { return usable_; }
    [[nodiscard]] QString Folder() const { return folder_; }

    // Puts an earlier file at the target name where the fault allows one,
    // then makes the fault happen. Returns that file's content.
    QByteArray Prepare(const QString& fileName)
    {
        if (fault_ == Fault::MissingFolder)
            return {};
        if (fault_ == Fault::FolderOfThatName) {
            QDir().mkdir(fileName);
            return {};
        }
        const QByteArray earlier("the earlier picture, which must survive");
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(earlier) != earlier.size())
            return {};
        file.close();
        if (fault_ == Fault::ReadOnlyFolder && geteuid() == 0)
            usable_ = fs_.Remount(true);
        return earlier;
    }

private:
    Fault fault_;
    QTemporaryDir plain_;
    ScratchFileSystem fs_;
    QString folder_;
    bool usable_ = false;
};

struct FailureCase {
    Fault fault;
    const char* ext;
};

std::string FaultName(Fault f)
{
    switch (f) {
    case Fault::MissingFolder: return "MissingFolder";
    case Fault::ReadOnlyFolder: return "ReadOnlyFolder";
    case Fault::FullFileSystem: return "FullFileSystem";
    case Fault::FolderOfThatName: return "FolderOfThatName";
    }
    return "?";
}

class SaveThatCannotComplete : public ::testing::TestWithParam<std::tuple<Fault, const char*>> {};

TEST_P(SaveThatCannotComplete, ReportsTheFileAndLeavesNothingBehind)
{
    const auto [fault, ext] = GetParam();
    FaultyTarget target(fault);
    if (!target.Usable())
        GTEST_SKIP() << "this fault cannot be set up here (mounting refused)";
    const QString fileName = QDir(target.Folder()).filePath(QStringLiteral("picture") + QString::fromLatin1(ext));
    const QByteArray earlier = target.Prepare(fileName);
    if (!target.Usable())
        GTEST_SKIP() << "this fault cannot be set up here (remounting refused)";
    const QStringList before = FilesIn(target.Folder());
    // Noise does not compress, so every format writes more than the small
    // file system holds.
    const auto bitmap = BitmapOf(NoiseImage(400, 400));
    QString saved;

    try {
        saved = SaveGraphicByExtension(*bitmap, fileName, QStringLiteral(".png"));
        FAIL() << "the save reported success";
    } catch (const EPictureError& e) {
        const QString prefix = QStringLiteral("Cannot create file \"%1\". ").arg(QFileInfo(fileName).absoluteFilePath());
        EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
        EXPECT_GT(e.Message().size(), prefix.size()) << "the system's reason follows";
    }
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(FilesIn(target.Folder()), before) << "no partial or temporary file";
    if (!earlier.isEmpty()) {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), earlier) << "the earlier file was harmed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveThatCannotComplete,
    ::testing::Combine(::testing::Values(Fault::MissingFolder, Fault::ReadOnlyFolder, Fault::FullFileSystem,
                                         Fault::FolderOfThatName),
                       ::testing::Values(".jpg", ".png", ".gif", ".jp2")),
    [](const ::testing::TestParamInfo<std::tuple<Fault, const char*>>& info) {
        return FaultName(std::get<0>(info.param)) + "_" + std::string(std::get<1>(info.param) + 1);
    });

} // namespace
