// libFuzzer target: the SGI reader.
#include "FuzzReader.h"
#include "picture/formats/Sgi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, [](const QByteArray& bytes) { (void)ReadSgi(bytes); });
}
