// The window's publish settings kept in the settings file between runs: all
// of them read back as kept, and a value that cannot be read leaves only
// its own setting at the default.
#include "app/PublishSettingsKept.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {
// Settings that differ from the defaults in every value.
[[nodiscard]] TPublishSettings EveryValueChosen()
{
    // Starts from the defaults and sets every field, so a field that is not read back shows up as
    // a difference.
    TPublishSettings settings;
    settings.folder = QStringLiteral("/srv/web copies");
    settings.namePattern = QStringLiteral("{date} {name}-{n}");
    settings.size = TCopySize::ShortSide;
    settings.sidePixels = 1200;
    // A fractional share checks that the part after the point survives the file.
    settings.sharePercent = 37.5;
    settings.format = QStringLiteral("png");
    settings.quality = 72;
    settings.subsampling = TChromaSubsampling::Full;
    settings.metadata = TMetadataPolicy::CreditsOnly;
    return settings;
}

// Each test gets a fresh temporary folder, so the settings file does not exist until a test writes
// it.
class KeptSettings : public testing::Test {
protected:
    [[nodiscard]] QString File() const { return dir.filePath(QStringLiteral("quillopix.conf")); }
    QTemporaryDir dir;
};

// One damaged value: key is the raw key in the settings file (publish/scale holds sharePercent),
// value is the text written over it, and the lambda brings the expected settings to what that
// damage should give.
struct DamagedValueCase {
    const char* what;
    const char* key;
    const char* value;
    std::function<void(TPublishSettings&)> atDefault; // the setting the value leaves at its default
};
// Lets GoogleTest print a case by its description.
void PrintTo(const DamagedValueCase& c, std::ostream* out) { *out << c.what; }

class DamagedValue : public KeptSettings, public testing::WithParamInterface<DamagedValueCase> {};
} // namespace

TEST_F(KeptSettings, AreReadBackAsKept)
{
    EXPECT_EQ(KeptPublishSettings(File()), TPublishSettings{}) << "no file: the defaults";
    // Keeping the defaults right after the chosen values checks that a later keep replaces every
    // earlier value.
    for (TPublishSettings settings : {EveryValueChosen(), TPublishSettings{}}) {
        KeepPublishSettings(File(), settings);
        EXPECT_EQ(KeptPublishSettings(File()), settings);
    }
    // EveryValueChosen uses ShortSide, so the share size is kept and read back separately.
    TPublishSettings byShare = EveryValueChosen();
    byShare.size = TCopySize::Share;
    KeepPublishSettings(File(), byShare);
    EXPECT_EQ(KeptPublishSettings(File()), byShare);
}

TEST_P(DamagedValue, LeavesItsSettingAtTheDefaultAndReadsTheOthers)
{
    const DamagedValueCase& c = GetParam();
    KeepPublishSettings(File(), EveryValueChosen());
    {
        QSettings file(File(), QSettings::IniFormat);
        file.setValue(QString::fromLatin1(c.key), QString::fromUtf8(c.value));
    }
    // Every chosen value is expected back except the one whose value was damaged.
    TPublishSettings expected = EveryValueChosen();
    c.atDefault(expected);
    EXPECT_EQ(KeptPublishSettings(File()), expected);
}

// Format, quality and subsampling are cleared in their lambdas rather than copied from a default;
// tests are named Case0 to Case7 by index because the descriptions hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Values, DamagedValue,
    testing::Values(
        DamagedValueCase{"an unknown size", "publish/size", "huge", [](TPublishSettings& s) { s.size = TCopySize::Full; }},
        DamagedValueCase{"a side of no pixels", "publish/side", "-5",
                         [](TPublishSettings& s) { s.sidePixels = TPublishSettings{}.sidePixels; }},
        DamagedValueCase{"a share above the whole", "publish/scale", "250",
                         [](TPublishSettings& s) { s.sharePercent = TPublishSettings{}.sharePercent; }},
        DamagedValueCase{"a name pattern naming a folder", "publish/names", "{name}/{n}",
                         [](TPublishSettings& s) { s.namePattern = TPublishSettings{}.namePattern; }},
        DamagedValueCase{"a format not written", "publish/format", "xyz", [](TPublishSettings& s) { s.format.clear(); }},
        DamagedValueCase{"a quality beyond 100", "publish/quality", "500", [](TPublishSettings& s) { s.quality.reset(); }},
        DamagedValueCase{"an unknown sampling", "publish/subsampling", "422",
                         [](TPublishSettings& s) { s.subsampling.reset(); }},
        DamagedValueCase{"an unknown policy", "publish/metadata", "most",
                         [](TPublishSettings& s) { s.metadata = TPublishSettings{}.metadata; }}),
    [](const testing::TestParamInfo<DamagedValueCase>& info) { return "Case" + std::to_string(info.index); });
