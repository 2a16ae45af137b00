#pragma once
// The body of every reader's libFuzzer target: the reader gets the input as
// a file's bytes. Reading it or refusing it with EInvalidGraphic are both
// clean outcomes; a crash, a sanitizer report, a hang or any other exception
// escaping is a finding.

#include "picture/model/Error.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

// Every target runs with what the program has: an application object, here
// on the offscreen platform, so that fonts, text layout and painting work as
// they do in the program. Made once, before the first input, and kept until
// the process ends.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* const application = new QGuiApplication(*argc, *argv);
    (void)application;
    return 0;
}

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
