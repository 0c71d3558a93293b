// The instrument's own sine, cosine and arc tangents, in radians.
//
// The C libraries disagree in the last bit of these functions (and glibc
// picks a different routine on processors with fused multiply-add), and a
// last bit is enough to move an anti-aliased edge by one level: a frame drawn
// with them would differ between one build and another. These use only
// additions, multiplications, divisions and square roots, each rounded as
// IEEE 754 rounds it, so every build on every processor gives the same bits.
//
// The single-precision ones work in double precision inside and round once:
// the result is the float nearest the true value in all but a handful of
// cases in a billion. The double-precision ones are within two units in the
// last place. Arguments beyond 10^6 radians are first reduced by a
// double-precision 2 pi, which costs them accuracy (never their bounds);
// nothing of the instrument turns that far.
#pragma once

float trig_sin(float x);
float trig_cos(float x);
// atan(x) in [-pi/2, pi/2].
float trig_atan(float x);
// The angle of the point (x, y) in [-pi, pi], with the signs of zeros and
// the infinities as the C standard gives them for atan2.
float trig_atan2(float y, float x);

double trig_sin(double x);
double trig_cos(double x);
double trig_atan(double x);
double trig_atan2(double y, double x);
