#pragma once
// JPEG files changed at the byte level, for tests of the reader's limits.

#include <QByteArray>
#include <gtest/gtest.h>

// The file with its frame header patched to declare another size.
inline QByteArray WithJpegSize(QByteArray data, int width, int height)
{
    for (qsizetype i = 2; i + 9 < data.size(); ++i)
        if (static_cast<uchar>(data[i]) == 0xFF && static_cast<uchar>(data[i + 1]) >= 0xC0 &&
            static_cast<uchar>(data[i + 1]) <= 0xC2) {
            data[i + 5] = static_cast<char>(height >> 8);
            data[i + 6] = static_cast<char>(height);
            data[i + 7] = static_cast<char>(width >> 8);
            data[i + 8] = static_cast<char>(width);
            return data;
        }
    ADD_FAILURE() << "no frame header";
    return data;
}

// The file with comment segments of 64 KB after its start, so that a file
// patched to a larger size is long enough for the picture it declares.
inline QByteArray WithComments(QByteArray data, int count)
{
    QByteArray comment("\xFF\xFE\xFF\xF0", 4);
    comment += QByteArray(0xFFF0 - 2, 'c');
    for (int i = 0; i < count; ++i)
        data.insert(2, comment);
    return data;
}

// The file with one step of its first quantisation table (an AC step of an
// 8-bit table) made zero: a damaged table that decodes but cannot code.
inline QByteArray WithZeroQuantisationStep(QByteArray data)
{
    for (qsizetype i = 2; i + 5 + 64 < data.size(); ++i)
        if (static_cast<uchar>(data[i]) == 0xFF && static_cast<uchar>(data[i + 1]) == 0xDB) {
            if ((static_cast<uchar>(data[i + 4]) >> 4) != 0)
                break; // a 16-bit table
            data[i + 5 + 5] = 0;
            return data;
        }
    ADD_FAILURE() << "no 8-bit quantisation table";
    return data;
}

// The file with its scan header naming, for its last component, a Huffman
// table number beyond the four a JPEG has.
inline QByteArray WithScanTableBeyondTheFour(QByteArray data)
{
    for (qsizetype i = 2; i + 4 < data.size(); ++i)
        if (static_cast<uchar>(data[i]) == 0xFF && static_cast<uchar>(data[i + 1]) == 0xDA) {
            const int components = static_cast<uchar>(data[i + 4]);
            data[i + 5 + 2 * components - 1] = 0x0A; // DC table 0, AC table 10
            return data;
        }
    ADD_FAILURE() << "no scan header";
    return data;
}
