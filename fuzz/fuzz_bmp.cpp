// libFuzzer target: the BMP reader.
#include "FuzzReader.h"
#include "picture/model/dib/Bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, [](const QByteArray& bytes) { (void)ReadBmp(bytes); });
}
