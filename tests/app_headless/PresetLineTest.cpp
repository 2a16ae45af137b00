// The batch summary's command line by a loaded preset: "--preset NAME" and
// only the options in which the window differs from it, or nothing where
// no option can give back the preset's value, so that the full options are
// given instead.
#include "app/PresetLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {
[[nodiscard]] TMarkOptions Preset()
{
    TMarkOptions preset;
    preset.mark = QStringLiteral("/marks/logo.png");
    preset.anchor = TAnchor::BottomRight;
    preset.marginPercent = 3;
    preset.sizePercent = 25;
    preset.opacity = 200;
    preset.key = TKeyChoice::Colour;
    preset.keyColour = qRgb(0, 0, 0);
    preset.softKey = true;
    preset.publish.size = TCopySize::LongSide;
    preset.publish.format = QStringLiteral("jpg");
    preset.publish.quality = 85;
    return preset;
}

// The window's options as a preset holds them: the placement as two margins
// worked out from the mark's place.
[[nodiscard]] TMarkOptions AsTheWindowHasIt(TMarkOptions options)
{
    const TPlacement placement = PlacementOfOptions(options);
    options.marginPercent = placement.marginX * 100;
    options.marginDownPercent = placement.marginY * 100;
    options.sizePercent = placement.width * 100;
    return options;
}

struct LineCase {
    const char* what;
    std::function<void(TMarkOptions&)> change;
    const char* line; // empty: the full options instead
};
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class PresetLine : public testing::TestWithParam<LineCase> {};
} // namespace

TEST_P(PresetLine, GivesOnlyWhatDiffersOrNothing)
{
    TMarkOptions current = AsTheWindowHasIt(Preset());
    GetParam().change(current);
    EXPECT_EQ(PresetCommandLine(QStringLiteral("web shoot"), Preset(), current), QString::fromUtf8(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PresetLine,
    testing::Values(
        LineCase{"nothing", [](TMarkOptions&) {}, "quillopix --preset 'web shoot' FILES"},
        LineCase{"the opacity and the metadata",
                 [](TMarkOptions& o) {
                     o.opacity = 120;
                     o.publish.metadata = TMetadataPolicy::None;
                 },
                 "quillopix --preset 'web shoot' --opacity 120 --metadata none FILES"},
        LineCase{"the place",
                 [](TMarkOptions& o) {
                     o.anchor = TAnchor::Top;
                     o.marginPercent = 0;
                     o.marginDownPercent = 4.5;
                 },
                 "quillopix --preset 'web shoot' --anchor top --margin 0,4.5 --size 25 FILES"},
        LineCase{"the mark's file", [](TMarkOptions& o) { o.mark = QStringLiteral("/marks/sign.png"); },
                 "quillopix --preset 'web shoot' --mark /marks/sign.png FILES"},
        LineCase{"the size, folder and sampling",
                 [](TMarkOptions& o) {
                     o.publish.size = TCopySize::Full;
                     o.publish.folder = QStringLiteral("/srv/my web");
                     o.publish.subsampling = TChromaSubsampling::Full;
                 },
                 "quillopix --preset 'web shoot' --out '/srv/my web' --scale 100 --subsampling 444 FILES"},
        LineCase{"the soft key off", [](TMarkOptions& o) { o.softKey = false; }, ""},
        LineCase{"the original's format", [](TMarkOptions& o) { o.publish.format.clear(); }, ""},
        LineCase{"the quality of the photo's own blocks", [](TMarkOptions& o) { o.publish.quality.reset(); }, ""},
        LineCase{"a mark of no file", [](TMarkOptions& o) { o.mark.clear(); }, ""},
        LineCase{"tiled and turned",
                 [](TMarkOptions& o) {
                     o.textMark.tiling = TTiling{true, 0.6, 1.2, 0.25, 15};
                     o.textMark.degrees = -30;
                 },
                 "quillopix --preset 'web shoot' --tile 60,120,25,15 --angle -30 FILES"}),
    [](const testing::TestParamInfo<LineCase>& info) { return "Case" + std::to_string(info.index); });

// The fallback line names the mark as the window holds it: its file, or a
// text with the options that give its looks, or MARK for a picture the
// user must name.
TEST(MarkOptionsOfTheWindow, NameItsFileOrGiveItsText)
{
    TMarkSettings picture;
    picture.source = QImage(10, 10, QImage::Format_ARGB32);
    EXPECT_EQ(MarkOptions(picture, QStringLiteral("/marks/my logo.png")), QStringLiteral("--mark '/marks/my logo.png'"));
    EXPECT_EQ(MarkOptions(picture, {}), QStringLiteral("--mark MARK"));

    TMarkSettings text;
    text.text.text = QStringLiteral("© {artist} {year}");
    EXPECT_EQ(MarkOptions(text, {}), QStringLiteral("--text '© {artist} {year}'"));
    text.text.family = QStringLiteral("DejaVu Sans");
    text.text.style = QStringLiteral("Bold");
    text.text.colour = QColor(250, 220, 10);
    text.text.outline = {QColor(0x20, 0x20, 0x20), 0.06};
    text.text.shadow.shown = true;
    text.text.shadow.dx = 0.05;
    text.text.alignment = TTextAlignment::Right;
    EXPECT_EQ(MarkOptions(text, QStringLiteral("/marks/ignored.png")),
              QStringLiteral("--text '© {artist} {year}' --font 'DejaVu Sans:Bold' --color FADC0A --outline 202020,6 "
                             "--shadow 000000,5,4,4 --align right"));
}
