// Applying the mark from the screen or from the view's own drawing, and
// capturing the view.
#include "MainWindow.h"

#include "ScreenGrab.h"
#include "mark/MarkWindow.h"
#include "picture/model/Error.h"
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
const QString kReadIsNotTheView = QStringLiteral(
    "The screen read where the picture is shown does not show the picture: this desktop does not let programs "
    "read what it shows (XWayland under a Wayland compositor gives black). The picture is unchanged. Switch on "
    "\"Mark inside the view\" in the menu to apply the mark without reading the screen.");
} // namespace

void TMainWindow::ApplyMarkToImage()
{
    if (!MarkLeavesSomething())
        return;
    if (markMode_ == TMarkMode::InView) {
        ApplyMarkAsTheViewShowsIt();
        return;
    }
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
        CheckTheReadShowsTheView(grab, r);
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
    // The view lies at the window's client origin: its coordinates are the window's.
    CheckTheReadShowsTheView(grab, r);
    const int dx = std::min(view.Left, 0);
    const int dy = std::min(view.Top, 0);
    ResizeGraphicToRect(picture.Bitmap(), view, TResampleFilter::Halftone);
    if (!grab.Empty())
        View->GetCanvas().Draw(-dx, -dy, grab);
    View->ResetZoom();
    UpdateCaption();
    SayWhatHappened(AppliedAtScreenSize(picture.Bitmap()));
}

void TMainWindow::CheckTheReadShowsTheView(const TBitmap& read, const TRect& readInView) const
{
    // Only what the view itself draws is compared: the picture within the
    // view's area.
    const TRect compared = IntersectRect(readInView, IntersectRect(TRect{0, 0, View->width(), View->height()},
                                                                    View->ViewRect()));
    if (compared.IsEmpty() || read.Empty())
        return;
    const QImage part = read.Image().copy(compared.Left - readInView.Left, compared.Top - readInView.Top,
                                          compared.Width(), compared.Height());
    QRect markPlace;
    if (markWindow_ && markWindow_->isVisible()) {
        // The whole window: a turned mark's drawing reaches beyond its box.
        const QRect onScreen = markWindow_->geometry();
        markPlace = QRect(View->mapFromGlobal(onScreen.topLeft()), onScreen.size())
                        .translated(-compared.Left, -compared.Top);
    }
    if (!ReadShowsTheView(part, View->Rendered(compared, false), markPlace))
        throw EPictureError(kReadIsNotTheView);
}

void TMainWindow::ApplyMarkAsTheViewShowsIt()
{
    const TBusyScope applying(busy_, TBusyWith::Applying);
    TPicture& picture = View->Picture();
    UndoStore.Push(picture.Bitmap(), kUndoEntryName, 0);
    // What the view shows: the picture where the view's area shows it, with
    // the mark; the rest of the picture at the shown size is the picture
    // resized, as a screen read would leave it.
    const TRect view = View->ViewRect();
    const TRect shown = IntersectRect(TRect{0, 0, View->width(), View->height()}, view);
    TBitmap drawn;
    drawn.SetImage(View->Rendered(shown, true));
    ResizeGraphicToRect(picture.Bitmap(), view, TResampleFilter::Halftone);
    if (!drawn.Empty())
        View->GetCanvas().Draw(shown.Left - view.Left, shown.Top - view.Top, drawn);
    if (View->Proportional())
        return; // the zoom stays, as with the screen read
    View->ResetZoom();
    UpdateCaption();
}

void TMainWindow::CaptureWindow()
{
    const TBusyScope capturing(busy_, TBusyWith::Capturing);
    TPicture& picture = View->Picture();
    UndoStore.Push(picture.Bitmap(), kUndoEntryName, 0);
    // The window's own drawing of the view's area: the picture at its zoom and
    // offsets with the window colour around it; nothing above the window.
    const QRect area = View->geometry();
    View->SetPaintsMarkLayer(false);
    QImage drawn = this->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    View->SetPaintsMarkLayer(true);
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
