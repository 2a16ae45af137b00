#pragma once
// Halved copies of a picture for drawing it zoomed out. Sampling a huge
// picture at a small zoom touches a new cache line for every screen pixel;
// drawing from the level nearest the zoom keeps a repaint's cost tied to the
// screen area, whatever the picture's size.

#include <QImage>
#include <vector>

class ZoomPyramid {
public:
    // The image to draw at the given scales (displayed size / picture size,
    // across and down), and the factor from its pixels to the picture's.
    // The level is the smallest that still holds as many pixels as are shown
    // on each axis, so a picture stretched more in one direction than in the
    // other loses no detail in either. Levels are made on first use and kept
    // until the picture changes.
    struct Level {
        const QImage* image;
        int factor;
    };
    [[nodiscard]] Level LevelFor(const QImage& picture, double scaleX, double scaleY);
    void Clear() { levels_.clear(); }

private:
    qint64 key_ = 0;
    std::vector<QImage> levels_; // levels_[i] is the picture halved i+1 times
};

// Halves an image in both directions by averaging 2x2 blocks (32-bit result).
// An odd size is halved upward, its last column or row averaged with itself,
// so that every level covers the whole picture and a rectangle of the
// picture divided by the level's factor always lies inside the level.
[[nodiscard]] QImage HalveImage(const QImage& image);
