/*
 * Computes where a zoomed picture is drawn in a view and which of its pixels a clip shows.
 * PlacePicture scales the picture by the zoom, fits it to the client when stretched or too large,
 * then centres and offsets it. VisiblePartOf maps the clipped destination back to picture pixels
 * by the ratio of picture size to destination size.
 */
#include "DestRect.h"

#include "picture/model/MulDiv.h"

TRect PlacePicture(const PlacementInput& in)
{
    int w = MulDiv(in.pictureWidth, in.zoomPercent, 100);
    int h = MulDiv(in.pictureHeight, in.zoomPercent, 100);
    const int cw = in.clientWidth;
    const int ch = in.clientHeight;

    // Stretch always fits or fills; proportional alone only shrinks a picture larger than the
    // client and never enlarges it.
    if (in.stretch || (in.proportional && (w > cw || h > ch))) {
        if (in.proportional && w > 0 && h > 0) {
            // The aspect is a double; the products and quotients are formed in
            // extended precision and cut toward zero, as the platform does.
            const double aspect = static_cast<double>(w) / static_cast<double>(h);
            const long double a = aspect;
            // 800x400 in a 400x300 client: aspect 2, w 400, h 200, which fits. 300x600 in the same
            // client: h 300, w 150.
            if (w > h) {
                w = cw;
                h = static_cast<int>(static_cast<long double>(cw) / a);
                if (h > ch) {
                    h = ch;
                    w = static_cast<int>(static_cast<long double>(ch) * a);
                }
            } else {
                h = ch;
                w = static_cast<int>(static_cast<long double>(ch) * a);
                if (w > cw) {
                    w = cw;
                    h = static_cast<int>(static_cast<long double>(cw) / a);
                }
            }
        } else {
            // Stretch without proportional, or a zero side, fills the client exactly.
            w = cw;
            h = ch;
        }
    }

    TRect r{0, 0, w, h};
    if (in.center)
        r = OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
    return OffsetRect(r, in.horzOffset, in.vertOffset);
}

VisiblePart VisiblePartOf(const TRect& dest, int pictureWidth, int pictureHeight, const TRect& clip)
{
    VisiblePart part;
    part.target = IntersectRect(dest, clip);
    // Returns a default part, with no source and an empty target, when nothing can show.
    if (part.target.IsEmpty() || dest.IsEmpty() || pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    // A 400-wide picture in an 800-wide dest gives sx 0.5; a target starting 100 in starts at
    // source 50.
    const double sx = static_cast<double>(pictureWidth) / dest.Width();
    const double sy = static_cast<double>(pictureHeight) / dest.Height();
    part.sourceLeft = (part.target.Left - dest.Left) * sx;
    part.sourceTop = (part.target.Top - dest.Top) * sy;
    part.sourceWidth = part.target.Width() * sx;
    part.sourceHeight = part.target.Height() * sy;
    return part;
}
