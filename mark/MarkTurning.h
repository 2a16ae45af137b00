#pragma once
// Turning the mark in the window: the angle stepped by the menu's items, the
// keys and the wheel, kept within -180 to 180 degrees by going on round.

// One step of the turning items, the keys and one notch of the wheel.
inline constexpr double kTurnStep = 5;

// The angle turned on by step degrees (clockwise for a positive step), going
// on round past 180 to -175 and past -180 to 175; 180 and -180 are the
// same angle and both stay as they are.
[[nodiscard]] double TurnedBy(double degrees, double step);

// The steps of kTurnStep a turn of the wheel gives: one a notch (120 eighths
// of a degree), at least one for any turn, clockwise for a turn towards the
// user (a negative delta); 0 for no turn.
[[nodiscard]] int WheelTurnSteps(int angleDelta);
