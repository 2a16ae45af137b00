// libFuzzer target: the icon reader (directory, bitmap and PNG entries).
#include "FuzzReader.h"
#include "picture/formats/Icon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, [](const QByteArray& bytes) { (void)ReadIcon(bytes); });
}
