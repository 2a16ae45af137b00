/*
 * Keeps one owned graphic and chains its OnChange to the holder's own. The hook is detached
 * whenever a graphic leaves, so it never calls back into the holder.
 */
#include "Picture.h"

#include "Error.h"
#include "FileIO.h"

#include <QSaveFile>

TPicture::~TPicture()
{
    if (graphic_)
        graphic_->OnChange = nullptr;
}

void TPicture::Hook()
{
    if (graphic_)
        graphic_->OnChange = [this] { Changed(); };
}

void TPicture::SetGraphic(const TGraphic* graphic)
{
    TakeGraphic(graphic ? graphic->Clone() : nullptr);
}

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> graphic)
{
    if (graphic_)
        graphic_->OnChange = nullptr;
    graphic_ = std::move(graphic);
    Hook();
    Changed();
}

TBitmap& TPicture::Bitmap()
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get()))
        return *bitmap;
    auto fresh = std::make_unique<TBitmap>();
    // The reference is taken before the move empties fresh; the object itself stays alive, owned
    // by graphic_.
    TBitmap& ref = *fresh;
    TakeGraphic(std::move(fresh));
    return ref;
}

void TPicture::SaveToFile(const QString& fileName) const
{
    if (!graphic_)
        return;
    // QSaveFile replaces the target only on commit, so a throwing SaveToStream leaves any existing
    // file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    graphic_->SaveToStream(file);
    if (!file.commit())
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}
