#pragma once
// Damaged-input checks shared by the reader tests: a reader fed a fixture
// cut short at many lengths, or with bytes flipped, must either return a
// picture or throw EInvalidGraphic; anything else (a crash, a sanitizer
// report, another exception, a hang) fails the test.

#include "picture/model/Error.h"

#include <QByteArray>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using ReadFunction = std::function<void(const QByteArray&)>;

inline QByteArray ReadFixture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << path.toStdString();
    return file.readAll();
}

inline void ExpectReadsOrRefuses(const QByteArray& data, const ReadFunction& read, const std::string& what)
{
    try {
        read(data);
    } catch (const EInvalidGraphic& e) {
        EXPECT_FALSE(e.Message().isEmpty()) << what;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": unexpected exception " << e.what();
    }
}

// Every prefix for small files, about 300 spread prefixes for larger ones.
inline void ExpectTruncationsHandled(const QByteArray& data, const ReadFunction& read)
{
    const qsizetype step = std::max<qsizetype>(1, data.size() / 300);
    for (qsizetype n = 0; n < data.size(); n += step)
        ExpectReadsOrRefuses(data.first(n), read, "cut at " + std::to_string(n));
    // The tail is where headers meet data ends: every length there too.
    for (qsizetype n = std::max<qsizetype>(0, data.size() - 16); n < data.size(); ++n)
        ExpectReadsOrRefuses(data.first(n), read, "cut at " + std::to_string(n));
}

// Flips bytes at deterministic positions, weighted toward the header.
inline void ExpectFlippedBytesHandled(const QByteArray& data, const ReadFunction& read)
{
    if (data.isEmpty())
        return;
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    static constexpr std::uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
    for (int i = 0; i < 400; ++i) {
        QByteArray damaged = data;
        const qsizetype span = i % 2 == 0 ? std::min<qsizetype>(data.size(), 128) : data.size();
        const qsizetype pos = static_cast<qsizetype>(next() % static_cast<std::uint32_t>(span));
        damaged[pos] = static_cast<char>(i % 3 == 0 ? values[next() % 5] : damaged[pos] ^ static_cast<char>(1 << (i % 8)));
        ExpectReadsOrRefuses(damaged, read, "byte " + std::to_string(pos) + " changed");
    }
}
