// The easing curves of the tween animation: where a movement from `start` to
// `end` stands at progress t (0..1).
#pragma once

// The value of curve `type` (1..33) at progress `t`, clamped to 0..1 with a
// tolerance of 0.0000001; 0 for any other type.
double Ease(double t, int start, int end, int type);

// The bounce that lands on `end`, and the one that leaves `start`.
double EaseBounceOut(double start, double end, double u);
double EaseBounceIn(double start, double end, double u);
