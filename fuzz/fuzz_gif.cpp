// libFuzzer target: the GIF reader.
#include "FuzzReader.h"
#include "picture/formats/GifImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzReader(data, size, [](const QByteArray& bytes) { (void)ReadGif(bytes); });
}
