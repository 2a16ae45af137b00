/*
 * Keeps a metafile both as decoded commands, which Draw plays onto a QPainter, and as the bytes
 * read, which SaveToStream writes back unchanged. LoadFromStream parses fully before assigning any
 * member, so a parser that throws leaves the previous graphic as it was.
 */
#include "Metafile.h"

#include "EmfParser.h"
#include "MetafilePlayer.h"
#include "WmfParser.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QIODevice>
#include <QPainter>

void TMetafile::Draw(QPainter& painter, const QRect& dest) const
{
    if (script_)
        PlayMetafile(*script_, painter, dest);
}

std::unique_ptr<TGraphic> TMetafile::Clone() const
{
    auto copy = std::make_unique<TMetafile>();
    copy->script_ = script_;
    copy->data_ = data_;
    copy->enhanced_ = enhanced_;
    // The copy's constructor always sets transparent, so the source's flag has to be carried over
    // explicitly.
    copy->SetTransparent(Transparent());
    return copy;
}

void TMetafile::LoadFromStream(QIODevice& stream)
{
    QByteArray data = StreamBytes(stream);
    const bool enhanced = LooksLikeEmf(data);
    // The parse runs before any member is replaced; if it throws, script_, data_ and enhanced_
    // still describe the earlier load.
    auto script = std::make_shared<const MetafileScript>(enhanced ? ParseEmf(data) : ParseWmf(data));
    script_ = std::move(script);
    data_ = std::move(data);
    enhanced_ = enhanced;
    Changed();
}

void TMetafile::SaveToStream(QIODevice& stream) const
{
    if (stream.write(data_) != data_.size())
        throw EPictureError(QStringLiteral("Cannot write the metafile: %1").arg(stream.errorString()));
}
