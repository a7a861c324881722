// Sine, cosine and arc tangents that give the same bits under every compiler and C library.
// The simulation (engine/ and game/) uses these instead of <cmath>'s, whose results differ in
// the last bit between the C libraries of the native and the browser builds; a replayed
// session must reach the same state bit for bit. Built from +, -, *, / and the square root,
// which IEEE 754 rounds the same way everywhere. Angles in radians; accurate to about one unit
// in the last place of a float.
#pragma once

namespace engine::portable {

float sin(float radians);
float cos(float radians);
// Both at once, the same bits as sin and cos, with the angle reduced only once.
void sinCos(float radians, float& sine, float& cosine);
// The angle of (x, y) from the +x axis, in [-pi, pi], with the usual signs for zeros.
float atan2(float y, float x);
// The same function always through the full series: the reference that atan2's shortcut is
// checked against (they agree bit for bit on every input).
float atan2Exact(float y, float x);
// Inputs outside [-1, 1] give NaN, as the library's do.
float asin(float x);
float acos(float x);

}  // namespace engine::portable
