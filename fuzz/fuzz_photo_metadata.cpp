// libFuzzer target: the photo metadata reader (exiv2 on the JPEG, PNG and
// TIFF containers) and the preparing of what it read for a marked copy.
// Neither may let any exception out: damaged metadata is only absent.
#include "picture/io/PhotoMetadata.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TPhotoMetadata metadata = ReadPhotoMetadata(bytes);
    (void)metadata.Orientation();
    (void)metadata.ForCopy(640, 480);
    (void)metadata.ProfileOnly().ForCopy(1, 1);
    return 0;
}
