// A save that cannot complete says why, leaves no file behind and leaves a
// file that was there before as it was.

#include "SaveTestSupport.h"

#include "picture/io/photo.h"
#include "picture/io/saving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>

namespace {

enum class Fault { MissingFolder, ReadOnlyFolder, FullFileSystem, FolderOfThatName };

// A place to save into, prepared for the fault. The picture's file name is
// picture.<ext> in Folder().
class FaultyTarget {
public:
    explicit FaultyTarget(Fault fault) : fault_(fault)
    {
        folder_ = fault == Fault::MissingFolder ? plain_.filePath(QStringLiteral("no such folder")) : plain_.path();
    }

    [[nodiscard]] QString Folder() const { return folder_; }

    // Puts an earlier file at the target name where the fault allows one,
    // before the fault happens. Returns that file's content.
    QByteArray PutEarlierFile(const QString& fileName) const
    {
        switch (fault_) {
        case Fault::MissingFolder: return {};
        case Fault::FolderOfThatName: QDir().mkdir(fileName); return {};
        case Fault::ReadOnlyFolder:
        case Fault::FullFileSystem: break;
        }
        const QByteArray earlier("the earlier picture, which must survive");
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(earlier) != earlier.size())
            ADD_FAILURE() << "cannot write the earlier file";
        return earlier;
    }

private:
    Fault fault_;
    QTemporaryDir plain_;
    QString folder_;
};

// The fault, in effect for as long as the object lives: a folder whose mode
// allows no writing (binding root too), or a file size limit far below what
// the save writes. Neither needs a privilege.
class FaultInEffect {
public:
    FaultInEffect(Fault fault, const QString& folder) : folder_(folder)
    {
        switch (fault) {
        case Fault::MissingFolder:
        case Fault::FolderOfThatName: holds_ = true; break;
        case Fault::ReadOnlyFolder:
            readOnly_ = QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            modes_.emplace();
            holds_ = readOnly_ && modes_->Holds() && !CanCreateFileIn(folder_);
            break;
        case Fault::FullFileSystem:
            // Every format writes more than this from 400 x 400 noise.
            limit_.emplace(64 * 1024);
            holds_ = limit_->Holds();
            break;
        }
    }
    ~FaultInEffect()
    {
        limit_.reset();
        modes_.reset();
        if (readOnly_)
            QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    FaultInEffect(const FaultInEffect&) = delete;
    FaultInEffect& operator=(const FaultInEffect&) = delete;

    [[nodiscard]] bool Holds() const { return holds_; }

private:
    [[nodiscard]] static bool CanCreateFileIn(const QString& folder)
    {
        QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
        const bool created = probe.open(QIODevice::WriteOnly);
        if (created)
            probe.remove();
        return created;
    }

    QString folder_;
    bool readOnly_ = false;
    std::optional<FileModesBind> modes_;
    std::optional<FileSizeLimit> limit_;
    bool holds_ = false;
};

// ./test.sh sets this: there, a fault that cannot be set up fails the test
// instead of skipping it, so that no fault goes untested unnoticed.
[[nodiscard]] bool EveryFaultRequired() { return qEnvironmentVariableIsSet("QPX_REQUIRE_SAVE_FAULTS"); }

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
    const QString fileName = QDir(target.Folder()).filePath(QStringLiteral("picture") + QString::fromLatin1(ext));
    const QByteArray earlier = target.PutEarlierFile(fileName);
    const QStringList before = FilesIn(target.Folder());
    // Noise does not compress, so every format writes more than the limit.
    const auto bitmap = BitmapOf(NoiseImage(400, 400));
    QString saved;
    std::optional<QString> refusal;
    {
        const FaultInEffect inEffect(fault, target.Folder());
        if (!inEffect.Holds()) {
            if (EveryFaultRequired())
                FAIL() << "this fault cannot be set up here";
            GTEST_SKIP() << "this fault cannot be set up here";
        }
        try {
            saved = SaveGraphicByExtension(*bitmap, fileName, QStringLiteral(".png"));
        } catch (const EPictureError& e) {
            refusal = e.Message();
        }
    }
    ASSERT_TRUE(refusal.has_value()) << "the save reported success";
    const QString prefix = QStringLiteral("Cannot create file \"%1\". ").arg(QFileInfo(fileName).absoluteFilePath());
    EXPECT_TRUE(refusal->startsWith(prefix)) << refusal->toStdString();
    EXPECT_GT(refusal->size(), prefix.size()) << "the system's reason follows";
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

// A numbered copy, which claims its name only when whole, fails the same
// way: it names the first name it would have taken and leaves nothing.
class CopyThatCannotComplete : public ::testing::TestWithParam<std::tuple<Fault, const char*>> {};

TEST_P(CopyThatCannotComplete, ReportsTheNameAndLeavesNothingBehind)
{
    const auto [fault, ext] = GetParam();
    FaultyTarget target(fault);
    const QString stem = QDir(target.Folder()).filePath(QStringLiteral("picture"));
    const QStringList before = FilesIn(target.Folder());
    const auto bitmap = BitmapOf(NoiseImage(400, 400));
    std::optional<QString> refusal;
    {
        const FaultInEffect inEffect(fault, target.Folder());
        if (!inEffect.Holds()) {
            if (EveryFaultRequired())
                FAIL() << "this fault cannot be set up here";
            GTEST_SKIP() << "this fault cannot be set up here";
        }
        try {
            (void)SavePhotoCopy(*bitmap, TPhotoMetadata(), {stem, QString::fromLatin1(ext), 1},
                                TMarkRecord{QStringLiteral("picture.tif")});
        } catch (const EPictureError& e) {
            refusal = e.Message();
        }
    }
    ASSERT_TRUE(refusal.has_value()) << "the copy was reported written";
    const QString prefix = QStringLiteral("Cannot create file \"%1[1]%2\". ").arg(stem, QString::fromLatin1(ext));
    EXPECT_TRUE(refusal->startsWith(prefix)) << refusal->toStdString();
    EXPECT_GT(refusal->size(), prefix.size()) << "the system's reason follows";
    EXPECT_EQ(FilesIn(target.Folder()), before) << "no partial or temporary file";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CopyThatCannotComplete,
    ::testing::Combine(::testing::Values(Fault::MissingFolder, Fault::ReadOnlyFolder, Fault::FullFileSystem),
                       ::testing::Values(".jpg", ".png", ".gif", ".jp2")),
    [](const ::testing::TestParamInfo<std::tuple<Fault, const char*>>& info) {
        return FaultName(std::get<0>(info.param)) + "_" + std::string(std::get<1>(info.param) + 1);
    });

} // namespace
