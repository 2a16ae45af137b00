// Which key a mark gets, and what the exact key and a mark's own alpha leave
// of its pixels.
#include "compose/MarkKey.h"

#include <gtest/gtest.h>

namespace {
// A 4x4 opaque mark whose pixel (1, 1), the key's, is the given colour.
[[nodiscard]] QImage OpaqueMark(QRgb keyPixel)
{
    QImage mark(4, 4, QImage::Format_RGB32);
    mark.fill(qRgb(10, 20, 30));
    // Only pixel (1, 1) differs from the fill, so a key taken from anywhere else would come out as
    // (10, 20, 30).
    mark.setPixel(1, 1, keyPixel);
    return mark;
}

[[nodiscard]] QImage AlphaMark()
{
    QImage mark(4, 4, QImage::Format_ARGB32);
    mark.fill(qRgba(200, 100, 50, 255));
    // One partly transparent pixel is enough for the mark to count as having its own alpha.
    mark.setPixel(3, 3, qRgba(200, 100, 50, 90));
    return mark;
}

// An alpha channel whose pixels are all opaque is no alpha at all.
[[nodiscard]] QImage OpaqueArgbMark()
{
    // Converting RGB32 to ARGB32 gives alpha 255 everywhere, so this mark must be keyed like a
    // plain RGB32 one.
    QImage mark = OpaqueMark(qRgb(0, 0, 0)).convertToFormat(QImage::Format_ARGB32);
    return mark;
}
} // namespace

struct KeyCase {
    const char* what;
    QImage mark;
    bool keyOn;
    bool soft;
    TMarkKey expected;
};

// gtest prints the case's description instead of raw bytes in failure messages.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

class KeyForMark : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyForMark, DecidesTheKey)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(KeyFor(c.mark, c.keyOn, c.soft), c.expected);
}

// Each case gives a mark, whether the key is on, and whether it is soft. Switching the key off, a
// real alpha channel, or a mark too narrow to have x = 1 each give the default, empty key.
INSTANTIATE_TEST_SUITE_P(
    Marks, KeyForMark,
    testing::Values(
        KeyCase{"opaque mark: exact key by its pixel (1, 1)", OpaqueMark(qRgb(0, 0, 0)), true, false,
                {TKeyMode::Exact, qRgb(0, 0, 0)}},
        KeyCase{"soft key by the same colour", OpaqueMark(qRgb(255, 128, 0)), true, true,
                {TKeyMode::Soft, qRgb(255, 128, 0)}},
        KeyCase{"key switched off", OpaqueMark(qRgb(0, 0, 0)), false, true, {}},
        KeyCase{"a mark with its own alpha needs no key", AlphaMark(), true, false, {}},
        KeyCase{"nor a soft one", AlphaMark(), true, true, {}},
        KeyCase{"an alpha channel that is opaque everywhere is keyed", OpaqueArgbMark(), true, false,
                {TKeyMode::Exact, qRgb(0, 0, 0)}},
        KeyCase{"a mark without a pixel (1, 1) keys nothing out", QImage(1, 5, QImage::Format_RGB32), true,
                false, {}}));

TEST(ExactKey, LeavesOutThePixelsOfTheKeyColourAndNoOthers)
{
    QImage mark(3, 2, QImage::Format_RGB32);
    mark.setPixel(0, 0, qRgb(0, 0, 0));
    // The exact key matches colours by equality, so a pixel one blue step from the key stays
    // opaque.
    mark.setPixel(1, 0, qRgb(0, 0, 1)); // one step from the key
    mark.setPixel(2, 0, qRgb(255, 255, 255));
    mark.setPixel(0, 1, qRgb(0, 0, 0));
    mark.setPixel(1, 1, qRgb(0, 0, 0));
    mark.setPixel(2, 1, qRgb(128, 64, 32));
    const QImage keyed = KeyedMark(mark, KeyFor(mark, true, false));
    ASSERT_EQ(keyed.format(), QImage::Format_ARGB32_Premultiplied);
    // A keyed-out pixel becomes 0: fully transparent black in premultiplied form.
    EXPECT_EQ(keyed.pixel(0, 0), 0u);
    EXPECT_EQ(keyed.pixel(1, 1), 0u);
    EXPECT_EQ(keyed.pixel(1, 0), qRgb(0, 0, 1));
    EXPECT_EQ(keyed.pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(keyed.pixel(2, 1), qRgb(128, 64, 32));
}

TEST(OwnAlpha, IsKeptAndPremultiplied)
{
    const QImage keyed = KeyedMark(AlphaMark(), {});
    EXPECT_EQ(keyed.pixel(0, 0), qRgb(200, 100, 50));
    // Premultiplying scales each channel by 90/255, so red 200 comes out at about 70.
    EXPECT_EQ(keyed.pixel(3, 3), qPremultiply(qRgba(200, 100, 50, 90)));
}
