// libFuzzer target: the JPEG 2000 reader (JP2 files and code streams).
#include "FuzzReader.h"
#include "picture/formats/Jpeg2000Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, [](const QByteArray& bytes) { (void)ReadJpeg2000(bytes); });
}
