#include "EmbeddedMetadata.h"

QByteArray PhotoshopIptcResource(const QByteArray& iptc)
{
    QByteArray block("8BIM\x04\x04", 6);
    block.append("\0\0", 2); // an empty name, padded to an even length
    const auto size = static_cast<quint32>(iptc.size());
    block.append(static_cast<char>(size >> 24));
    block.append(static_cast<char>(size >> 16));
    block.append(static_cast<char>(size >> 8));
    block.append(static_cast<char>(size));
    block.append(iptc);
    if (iptc.size() % 2 != 0)
        block.append('\0'); // resource data is padded to an even length
    return block;
}
