/*
 * Maps rectangles from a view's coordinates to picture pixels by scaling each edge from ViewRect
 * onto the picture, then clips to the picture. MarkSeenOnPicture chains these, after first cutting
 * the mark to the part of the view that shows the picture. The enlargement helpers word the report
 * after a full-size apply.
 */
#include "MarkPlacement.h"

#include <algorithm>

#include "picture/model/MulDiv.h"

TRect ViewRectToPicture(const TRect& inView, const TRect& viewRect, int pictureWidth, int pictureHeight)
{
    if (viewRect.IsEmpty() || pictureWidth <= 0 || pictureHeight <= 0 || inView.IsEmpty())
        return {};
    // With ViewRect Left 100 and width 400 over a picture 2000 wide, view x 150 maps to 50 * 2000
    // / 400 = 250.
    const auto across = [&](int x) { return MulDiv(x - viewRect.Left, pictureWidth, viewRect.Width()); };
    const auto down = [&](int y) { return MulDiv(y - viewRect.Top, pictureHeight, viewRect.Height()); };
    return {across(inView.Left), down(inView.Top), across(inView.Right), down(inView.Bottom)};
}

TRect PartOnPicture(const TRect& target, int width, int height)
{
    return IntersectRect(target, {0, 0, width, height});
}

std::optional<TMarkSeen> MarkSeenOnPicture(const TRect& markInView, const TRect& viewArea, const TRect& viewRect,
                                           int pictureWidth, int pictureHeight)
{
    // The mark is cut in view coordinates first, so a part outside the view's area or beside the
    // drawn picture does not count. The returned mark stays uncut.
    const TRect seenInView = IntersectRect(markInView, IntersectRect(viewArea, viewRect));
    if (seenInView.IsEmpty())
        return std::nullopt;
    const TRect seen =
        PartOnPicture(ViewRectToPicture(seenInView, viewRect, pictureWidth, pictureHeight), pictureWidth, pictureHeight);
    if (seen.IsEmpty())
        return std::nullopt;
    return TMarkSeen{ViewRectToPicture(markInView, viewRect, pictureWidth, pictureHeight), seen};
}

double MarkEnlargement(QSize source, const TRect& target)
{
    if (source.isEmpty() || target.IsEmpty())
        return 0;
    // A 100x50 source filling a 300x100 target gives max(3, 2) = 3.
    return std::max(static_cast<double>(target.Width()) / source.width(),
                    static_cast<double>(target.Height()) / source.height());
}

QString FullSizeApplyReport(double enlargement)
{
    const QString applied = QStringLiteral("Mark applied at full size");
    if (enlargement <= 1.5)
        return applied;
    return applied + QStringLiteral(". The mark is enlarged %1x; load a larger mark for a sharper result")
                         .arg(QString::number(enlargement, 'f', 1));
}
