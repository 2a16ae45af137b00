// libFuzzer target: the PCX reader.
#include "FuzzReader.h"
#include "picture/formats/Pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, [](const QByteArray& bytes) { (void)ReadPcx(bytes); });
}
