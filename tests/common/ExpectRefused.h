#pragma once
// The refusal check that every reader's table of damaged inputs runs: the
// reader must throw EInvalidGraphic with a message the user can read.
// Returning a picture, an empty message or any other exception fails the case.

#include <QByteArray>
#include <QSize>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// One damaged input and the name its test is listed under.
struct RefusalCase {
    const char* name;
    QByteArray data;
};

inline void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// For INSTANTIATE_TEST_SUITE_P: each case is listed under its own name.
[[nodiscard]] inline std::string RefusalCaseName(const testing::TestParamInfo<RefusalCase>& info)
{
    return info.param.name;
}

// Reads the data; answers the size of the picture when it was not refused.
using RefusedReader = std::function<QSize(const QByteArray&)>;

// The messages of the shared size checks that every reader runs before it
// allocates: the picture cap, and the bound of what the file's bytes give.
inline const QStringList kSizeRefusals = {QStringLiteral("Invalid picture size"), QStringLiteral("Picture too large"),
                                          QStringLiteral("The file declares ")};

// Expects read(data) to refuse: EInvalidGraphic whose message starts with one
// of the prefixes, or with any non-empty message when none are given.
void ExpectRefused(const QByteArray& data, const RefusedReader& read, const QStringList& prefixes = {});
