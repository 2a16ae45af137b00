// The command line's --tile and --angle: what each form sets, and the
// options that the window's batch summary writes for a turned and tiled
// mark read back to the same mark.
#include "app/CommandLine.h"
#include "app/TextMarkOptions.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
// Puts the options under test between a text mark and one input file, so each case has something
// to mark and the check on inputs can see whether a trailing value such as 15 or 40,60 was taken
// for a file.
[[nodiscard]] TCommandLine Parsed(const QStringList& options)
{
    return ParseCommandLine(QStringList{QStringLiteral("--text"), QStringLiteral("P")} + options +
                            QStringList{QStringLiteral("a.jpg")});
}

// Builds a shown tiling with its gaps and row shift as fractions; the parser reads --tile values
// as percentages, so --tile 40,60,25 gives across 0.4, down 0.6 and a row shift of 0.25.
[[nodiscard]] TTiling Tiling(double across, double down, double rowShift, double degrees)
{
    TTiling tiling;
    tiling.shown = true;
    tiling.across = across;
    tiling.down = down;
    tiling.rowShift = rowShift;
    tiling.degrees = degrees;
    return tiling;
}
} // namespace

struct TileOptionCase {
    const char* what;
    QStringList options;
    TTiling tiling;
    double degrees;
};
// Lets a failing case print its description; the instantiation below names the cases Case0, Case1
// and so on.
void PrintTo(const TileOptionCase& c, std::ostream* out) { *out << c.what; }

class TileAndAngleOptions : public testing::TestWithParam<TileOptionCase> {};

TEST_P(TileAndAngleOptions, SetTheGridAndTheMarksAngle)
{
    const TCommandLine line = Parsed(GetParam().options);
    ASSERT_EQ(line.mode, TStartMode::Mark) << line.error.toStdString();
    EXPECT_EQ(line.options.textMark.tiling, GetParam().tiling);
    EXPECT_EQ(line.options.textMark.degrees, GetParam().degrees);
    EXPECT_EQ(line.inputs, QStringList{QStringLiteral("a.jpg")}) << "the values are not taken for files";
}

// --tile alone gives 0.5 for both gaps and the row shift, and a row shift left out is 0.5. The
// grid takes the --angle value unless a fourth --tile value gives its own, and that own angle wins
// in either order: -30 stays against 15 both before and after --angle.
INSTANTIATE_TEST_SUITE_P(
    Forms, TileAndAngleOptions,
    testing::Values(
        TileOptionCase{"tile alone", {"--tile"}, Tiling(0.5, 0.5, 0.5, 0), 0},
        TileOptionCase{"gaps", {"--tile", "40,60"}, Tiling(0.4, 0.6, 0.5, 0), 0},
        TileOptionCase{"gaps and a row shift", {"--tile", "40,60,25"}, Tiling(0.4, 0.6, 0.25, 0), 0},
        TileOptionCase{"the grid's own angle", {"--tile", "40,60,25,-30"}, Tiling(0.4, 0.6, 0.25, -30), 0},
        TileOptionCase{"the angle turns the grid too", {"--tile", "40,60", "--angle", "15"},
                       Tiling(0.4, 0.6, 0.5, 15), 15},
        TileOptionCase{"the grid's own angle before the mark's", {"--tile", "40,60,50,-30", "--angle", "15"},
                       Tiling(0.4, 0.6, 0.5, -30), 15},
        TileOptionCase{"the grid's own angle after the mark's", {"--angle", "15", "--tile=40,60,50,-30"},
                       Tiling(0.4, 0.6, 0.5, -30), 15}),
    [](const testing::TestParamInfo<TileOptionCase>& info) { return "Case" + std::to_string(info.index); });

// What the batch summary writes for the window's mark reads back as that mark.
TEST(TurnAndTileOptions, ReadBackAsTheSameTurnAndTiling)
{
    // Untiled marks upright and turned, default gaps, a grid turned with the mark, rows shifted, a
    // grid angle of its own, and edge values: a zero down gap, a full row shift and a half turn.
    const std::pair<double, TTiling> marks[] = {
        {0, TTiling{}},
        {-15, TTiling{}},
        {0, Tiling(0.5, 0.5, 0.5, 0)},
        {30, Tiling(0.75, 1.5, 0.5, 30)},
        {30, Tiling(0.75, 1.5, 0.25, 30)},
        {-15, Tiling(0.35, 0.2, 0.5, 10)},
        {180, Tiling(1.25, 0, 1, -180)},
    };
    for (const auto& [degrees, tiling] : marks) {
        const QString options = TurnAndTileOptions(degrees, tiling);
        SCOPED_TRACE(options.toStdString());
        // The written options are split on spaces before parsing, so no value in them may hold a
        // space.
        const TCommandLine line = Parsed(options.split(u' ', Qt::SkipEmptyParts));
        ASSERT_EQ(line.mode, TStartMode::Mark) << line.error.toStdString();
        EXPECT_EQ(line.options.textMark.degrees, degrees);
        EXPECT_EQ(line.options.textMark.tiling.shown, tiling.shown);
        // Gaps and angles are compared only for a shown tiling, and with EXPECT_DOUBLE_EQ, which
        // allows last-place rounding from the trip through text.
        if (tiling.shown) {
            EXPECT_DOUBLE_EQ(line.options.textMark.tiling.across, tiling.across);
            EXPECT_DOUBLE_EQ(line.options.textMark.tiling.down, tiling.down);
            EXPECT_DOUBLE_EQ(line.options.textMark.tiling.rowShift, tiling.rowShift);
            EXPECT_DOUBLE_EQ(line.options.textMark.tiling.degrees, tiling.degrees);
        }
    }
    EXPECT_EQ(TurnAndTileOptions(0, TTiling{}), QString()) << "an upright mark laid once needs no option";
}
