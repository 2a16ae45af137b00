// The picture commands: zoom, pan, fit, resize, rotate, undo, clipboard,
// clear, background colour. Saving has a file of its own.
#include "mark1.h"

#include "gui/ClipboardPicture.h"
#include "picture/raster/raster.h"

#include <QColorDialog>

void TForm1::Inflate1Click()
{
    if (!BackImage->Proportional())
        BackImage->ZoomBy(1);
    TntFormResize();
}

void TForm1::Deflate1Click()
{
    if (!BackImage->Proportional())
        BackImage->ZoomBy(-1);
    TntFormResize();
}

void TForm1::TntFormMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta)
{
    // A sideways wheel or swipe has no vertical turn and does nothing, with
    // Ctrl held or not.
    if (!(shift & Qt::ControlModifier) || wheelDelta == 0)
        return;
    // A turn towards the user zooms in; the item runs only while enabled.
    if (wheelDelta <= 0)
        Inflate1->trigger();
    else
        Deflate1->trigger();
}

void TForm1::BackImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    LastMousePos = {x, y};
    Dragging = true;
}

void TForm1::BackImageMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (!Dragging)
        return;
    BackImage->ScrollHorz(x - LastMousePos.X);
    BackImage->ScrollVert(y - LastMousePos.Y);
    LastMousePos = {x, y};
}

void TForm1::BackImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Dragging = false; }

void TForm1::Proportional1Click()
{
    if (BackImage->Picture().Bitmap().Empty())
        return;
    if (BackImage->Proportional()) {
        BackImage->SetProportional(false);
        BackImage->ResetZoom();
    } else {
        BackImage->SetProportional(true);
        BackImage->ResetOffsets();
    }
    TntFormResize();
}

void TForm1::BackImageDblClick() { Proportional1Click(); }

void TForm1::Resize1Click()
{
    TBitmap& picture = BackImage->Picture().Bitmap();
    BList.Push(picture, kUndoEntryName, 0);
    ResizeGraphicToRect(picture, BackImage->ViewRect(), TResampleFilter::Halftone);
    BackImage->ResetZoom();
    TntFormResize();
}

void TForm1::Rotateright1Click()
{
    TBitmap& picture = BackImage->Picture().Bitmap();
    if (!picture.Empty())
        RotateBitmapRight(picture);
}

void TForm1::RotateLeft1Click()
{
    TBitmap& picture = BackImage->Picture().Bitmap();
    if (!picture.Empty())
        RotateBitmapLeft(picture);
}

void TForm1::UNDO1Click()
{
    QString name;
    BList.Undo(BackImage->Picture().Bitmap(), true, name);
    BackImage->ResetZoom();
    TntFormResize();
}

void TForm1::Copy1Click()
{
    const TBitmap& picture = BackImage->Picture().Bitmap();
    // An empty picture would wipe what the user last copied elsewhere.
    if (!picture.Empty())
        PutPictureOnClipboard(picture);
}

void TForm1::Pasteimage1Click()
{
    std::unique_ptr<TBitmap> pasted = PictureFromClipboard();
    if (!pasted)
        return;
    readAhead_.Cancel();
    files_.TakeClipboardPicture();
    photoMetadata_ = {}; // no file stands behind a pasted picture
    BList.Clear();
    BackImage->Picture().TakeGraphic(std::move(pasted));
    SetStatusLine();
    TntFormResize();
}

void TForm1::Replaceimage1Click()
{
    std::unique_ptr<TBitmap> pasted = PictureFromClipboard();
    if (!pasted)
        return;
    BackImage->Picture().TakeGraphic(std::move(pasted));
    TntFormResize();
}

void TForm1::Clear1Click()
{
    readAhead_.Cancel();
    files_.Clear();
    photoMetadata_ = {};
    BList.Clear();
    SetStatusLine();
    BackImage->Picture().SetGraphic(nullptr);
    LoadDefaultPicture();
    TntFormResize();
}

void TForm1::Background1Click()
{
    QColorDialog dialog(ToQColor(Color()), this);
    dialog.setObjectName(QStringLiteral("CD1"));
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid())
        SetColor(FromQColor(dialog.selectedColor()));
}
