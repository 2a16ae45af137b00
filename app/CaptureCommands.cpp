// Applying the mark from the screen, and capturing the view.
#include "MainWindow.h"

#include "ScreenGrab.h"
#include "picture/raster/raster.h"

#include <QPixmap>
#include <QStatusBar>

namespace {
constexpr int kGrabPauseMs = 500;

[[nodiscard]] QString AppliedAtScreenSize(const TBitmap& picture)
{
    return QStringLiteral("Mark applied at screen size: the picture is now %1x%2")
        .arg(picture.Width())
        .arg(picture.Height());
}
} // namespace

void TMainWindow::ApplyMarkToImage()
{
    if (!MarkLeavesSomething())
        return;
    // The pause lets events through; drops and commands wait until the grab
    // has become the picture.
    const TBusyScope applying(busy_, TBusyWith::Applying);
    TPicture& picture = View->Picture();
    UndoStore.Push(picture.Bitmap(), kUndoEntryName, 0);
    if (View->Proportional()) {
        const TRect r = View->ViewRect();
        TBitmap grab;
        PauseForRepaints(kGrabPauseMs);
        GrabScreenRect(ClientRectToScreen(*View, r), grab);
        picture.Bitmap().Assign(grab);
        SayWhatHappened(AppliedAtScreenSize(picture.Bitmap()));
        return;
    }
    // The view's area: the client area above the status line.
    const TRect client{0, 0, width(), height()};
    const TRect viewArea = SubtractRect(client, TRect::FromQRect(StatusBar->geometry()));
    const TRect view = View->ViewRect();
    const TRect r = IntersectRect(viewArea, view);
    TBitmap grab;
    PauseForRepaints(kGrabPauseMs);
    GrabScreenRect(ClientRectToScreen(*this, r), grab);
    const int dx = std::min(view.Left, 0);
    const int dy = std::min(view.Top, 0);
    ResizeGraphicToRect(picture.Bitmap(), view, TResampleFilter::Halftone);
    if (!grab.Empty())
        View->GetCanvas().Draw(-dx, -dy, grab);
    View->ResetZoom();
    UpdateCaption();
    SayWhatHappened(AppliedAtScreenSize(picture.Bitmap()));
}

void TMainWindow::CaptureWindow()
{
    const TBusyScope capturing(busy_, TBusyWith::Capturing);
    TPicture& picture = View->Picture();
    UndoStore.Push(picture.Bitmap(), kUndoEntryName, 0);
    // The window's own drawing of the view's area: the picture at its zoom and
    // offsets with the window colour around it; nothing above the window.
    const QRect area = View->geometry();
    QImage drawn = this->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    if (drawn.size() != area.size())
        drawn = drawn.scaled(area.size()); // a scaled screen draws at device pixels
    TBitmap grab;
    grab.SetImage(std::move(drawn));
    picture.Bitmap().Assign(grab);
    View->ResetView();
    UpdateCaption();
    SayWhatHappened(QStringLiteral("Window captured: the picture is now %1x%2")
                        .arg(picture.Bitmap().Width())
                        .arg(picture.Bitmap().Height()));
}
