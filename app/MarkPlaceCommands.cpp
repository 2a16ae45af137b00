// "Keep the mark's place": after Page Up, Page Down, Home, End or a drop the
// mark lies on the new picture where the batch would put it, by the same
// placement (anchor, margins and size relative to the shorter side), so that
// stepping through a folder with Shift+A and Ctrl+S needs no dragging.
#include "MainWindow.h"

#include "gui/UserSettings.h"
#include "mark/MarkWindow.h"

#include <QAction>
#include <cmath>

void TMainWindow::ToggleKeepMarksPlace() { SetUserSetting(kKeepMarksPlaceSetting, KeepMarksPlaceItem->isChecked()); }

std::optional<TPlacement> TMainWindow::PlacementToKeep() const
{
    if (!KeepMarksPlaceItem->isChecked())
        return std::nullopt;
    const auto* shown = dynamic_cast<const TBitmap*>(View->Picture().Graphic());
    const std::optional<TMarkSeen> onPicture = MarkOnPicture();
    if (!shown || shown->Empty() || !onPicture)
        return std::nullopt;
    return PlacementOfMark(onPicture->mark, QSize(shown->Width(), shown->Height()));
}

TPlacement TMainWindow::PlacementOfMark(const TRect& markOnPicture, QSize picture) const
{
    if (placedMark_ && placedMark_->onPicture == markOnPicture && placedMark_->picture == picture)
        return placedMark_->placement;
    return PlacementOf(markOnPicture, picture);
}

void TMainWindow::PlaceMarkOnPicture(const TPlacement& placement)
{
    const auto* shown = dynamic_cast<const TBitmap*>(View->Picture().Graphic());
    if (!markWindow_ || !MarkShown() || !shown || shown->Empty())
        return;
    const QSize picture(shown->Width(), shown->Height());
    const TRect target = PlacedRect(placement, markWindow_->MarkForComposing().source.size(), picture);
    if (target.IsEmpty())
        return;
    // Inside the view the mark is kept in the picture's pixels: it takes the
    // batch's rectangle as it is.
    // The placement stays exact while the mark lies where it puts it.
    const auto remember = [&] {
        if (const std::optional<TMarkSeen> onPicture = MarkOnPicture())
            placedMark_ = TPlacedMark{placement, onPicture->mark, picture};
    };
    if (markMode_ == TMarkMode::InView) {
        View->PlaceMarkLayerOnPicture(target);
        remember();
        return;
    }
    const TRect view = View->ViewRect();
    if (view.IsEmpty())
        return;
    // Picture pixels to view pixels through the view's placement of the
    // picture: exact at 100 %, to the nearest pixel at any other zoom.
    const double across = static_cast<double>(view.Width()) / picture.width();
    const double down = static_cast<double>(view.Height()) / picture.height();
    const QPoint corner(view.Left + static_cast<int>(std::lround(target.Left * across)),
                        view.Top + static_cast<int>(std::lround(target.Top * down)));
    const QSize size(std::max(1, static_cast<int>(std::lround(target.Width() * across))),
                     std::max(1, static_cast<int>(std::lround(target.Height() * down))));
    markWindow_->ShowMarkAt(QRect(View->mapToGlobal(corner), size));
    remember();
}
