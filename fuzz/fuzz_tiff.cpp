// libFuzzer target: the TIFF reader.
#include "FuzzReader.h"
#include "picture/formats/TiffGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, [](const QByteArray& bytes) { (void)ReadTiff(bytes); });
}
