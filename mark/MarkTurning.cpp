#include "MarkTurning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

double TurnedBy(double degrees, double step)
{
    // The remainder of a division by 360 lies within -180 to 180.
    const double turned = std::remainder(degrees + step, 360.0);
    // A step that comes back to 0 gives 0, never -0, which shows as "-0".
    return turned == 0 ? 0 : turned;
}

int WheelTurnSteps(int angleDelta)
{
    if (angleDelta == 0)
        return 0;
    const int notches = std::max(1, std::abs(angleDelta) / 120);
    return angleDelta > 0 ? -notches : notches;
}
