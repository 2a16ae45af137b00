// Dialog filters converted from the program's "description|patterns" pairs
// into Qt name filters, whose patterns Qt reads from the last parentheses.
#include "gui/DialogFilter.h"

#include <gtest/gtest.h>

struct FilterCase {
    const char* name;
    QString pairs;
    QStringList filters;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterFromPairsCase : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterFromPairsCase, GivesOneNameFilterPerPair)
{
    EXPECT_EQ(FilterFromPairs(GetParam().pairs), GetParam().filters);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterFromPairsCase,
    testing::Values(
        // A description that holds parentheses of its own keeps them; the
        // patterns follow in parentheses of their own at the end.
        FilterCase{"AllImages",
                   " All images(*.bmp,*.jpg,*.png)|*.bmp;*.jpg;*.png| Bitmap (*.bmp)|*.bmp",
                   {"All images(*.bmp,*.jpg,*.png) (*.bmp *.jpg *.png)", "Bitmap (*.bmp) (*.bmp)"}},
        FilterCase{"Plain", "Targa Image|*.tga", {"Targa Image (*.tga)"}},
        FilterCase{"EmptyDescriptionShowsPatterns", "|*.a;*.b", {"*.a *.b (*.a *.b)"}},
        FilterCase{"PairWithoutPatternsLeftOut", "None||JPEG|*.jpg", {"JPEG (*.jpg)"}},
        FilterCase{"DanglingDescriptionLeftOut", "PNG|*.png|Half", {"PNG (*.png)"}},
        FilterCase{"SpacesAndEmptyPatternsDropped", "X| *.x ;; *.y |", {"X (*.x *.y)"}},
        FilterCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return info.param.name; });
