// The picture commands: zoom, pan, fit, resize, rotate, undo, clipboard,
// clear, background colour. Saving has a file of its own.
#include "MainWindow.h"

#include "gui/ClipboardPicture.h"
#include "picture/raster/raster.h"

#include <QColorDialog>

void TMainWindow::ZoomIn()
{
    if (!View->Proportional())
        View->ZoomBy(1);
    UpdateCaption();
}

void TMainWindow::ZoomOut()
{
    if (!View->Proportional())
        View->ZoomBy(-1);
    UpdateCaption();
}

void TMainWindow::ZoomByWheel(Qt::KeyboardModifiers shift, int wheelDelta)
{
    // A sideways wheel or swipe has no vertical turn and does nothing, with
    // Ctrl held or not.
    if (!(shift & Qt::ControlModifier) || wheelDelta == 0)
        return;
    // A turn towards the user zooms in; the item runs only while enabled.
    if (wheelDelta <= 0)
        ZoomInItem->trigger();
    else
        ZoomOutItem->trigger();
}

void TMainWindow::StartPanning(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    LastMousePos = {x, y};
    Dragging = true;
}

void TMainWindow::Pan(Qt::KeyboardModifiers, int x, int y)
{
    if (!Dragging)
        return;
    View->ScrollHorz(x - LastMousePos.X);
    View->ScrollVert(y - LastMousePos.Y);
    LastMousePos = {x, y};
}

void TMainWindow::StopPanning(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Dragging = false; }

void TMainWindow::ToggleProportionalView()
{
    if (View->Picture().Bitmap().Empty())
        return;
    if (View->Proportional()) {
        View->SetProportional(false);
        View->ResetZoom();
    } else {
        View->SetProportional(true);
        View->ResetOffsets();
    }
    UpdateCaption();
}

void TMainWindow::ToggleProportionalByDoubleClick() { ToggleProportionalView(); }

void TMainWindow::ResizeImage()
{
    TBitmap& picture = View->Picture().Bitmap();
    UndoStore.Push(picture, kUndoEntryName, 0);
    ResizeGraphicToRect(picture, View->ViewRect(), TResampleFilter::Halftone);
    View->ResetZoom();
    UpdateCaption();
}

void TMainWindow::RotateRight()
{
    TBitmap& picture = View->Picture().Bitmap();
    if (!picture.Empty())
        RotateBitmapRight(picture);
}

void TMainWindow::RotateLeft()
{
    TBitmap& picture = View->Picture().Bitmap();
    if (!picture.Empty())
        RotateBitmapLeft(picture);
}

void TMainWindow::Undo()
{
    QString name;
    UndoStore.Undo(View->Picture().Bitmap(), true, name);
    View->ResetZoom();
    UpdateCaption();
}

void TMainWindow::CopyImage()
{
    const TBitmap& picture = View->Picture().Bitmap();
    // An empty picture would wipe what the user last copied elsewhere.
    if (!picture.Empty())
        PutPictureOnClipboard(picture);
}

void TMainWindow::PasteNewImage()
{
    std::unique_ptr<TBitmap> pasted = PictureFromClipboard();
    if (!pasted)
        return;
    readAhead_.Cancel();
    files_.TakeClipboardPicture();
    photoMetadata_ = {}; // no file stands behind a pasted picture
    UndoStore.Clear();
    View->Picture().TakeGraphic(std::move(pasted));
    UpdateCaption();
    SayWhatHappened(QStringLiteral("Pasted a new picture from the clipboard (%1x%2)")
                        .arg(View->Picture().Width())
                        .arg(View->Picture().Height()));
}

void TMainWindow::ReplaceImage()
{
    std::unique_ptr<TBitmap> pasted = PictureFromClipboard();
    if (!pasted)
        return;
    // The file stays the current one, for "Save" to write beside, but its
    // EXIF, GPS position and profile describe its own picture, not this one.
    photoMetadata_ = {};
    View->Picture().TakeGraphic(std::move(pasted));
    UpdateCaption();
    SayWhatHappened(QStringLiteral("The picture was replaced from the clipboard (%1x%2)")
                        .arg(View->Picture().Width())
                        .arg(View->Picture().Height()));
}

void TMainWindow::ClearImages()
{
    readAhead_.Cancel();
    files_.Clear();
    photoMetadata_ = {};
    UndoStore.Clear();
    SetStatusLine();
    View->Picture().SetGraphic(nullptr);
    LoadDefaultPicture();
    UpdateCaption();
}

void TMainWindow::ChooseBackgroundColour()
{
    QColorDialog dialog(ToQColor(Color()), this);
    dialog.setObjectName(QStringLiteral("BackgroundColourDialog"));
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid())
        SetColor(FromQColor(dialog.selectedColor()));
}
