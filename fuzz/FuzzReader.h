#pragma once
// The body of every reader's libFuzzer target: the reader gets the input as
// a file's bytes. Reading it or refusing it with EInvalidGraphic are both
// clean outcomes; a crash, a sanitizer report, a hang or any other exception
// escaping is a finding.

#include "picture/model/Error.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

template <class Read>
int FuzzReader(const std::uint8_t* data, std::size_t size, Read read)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        read(bytes);
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
