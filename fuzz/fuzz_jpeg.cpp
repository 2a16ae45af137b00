// libFuzzer target: the JPEG reader, at full size and reduced for a preview.
#include "FuzzReader.h"
#include "picture/formats/JpegImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzReader(data, size, [](const QByteArray& bytes) { (void)ReadJpeg(bytes); });
    return FuzzReader(data, size, [](const QByteArray& bytes) { (void)ReadJpegReduced(bytes, 160).image; });
}
