/*
 * Declares transform builders, products and a window projection; each writes its result through
 * the last pointer, into storage the caller provides.
 */
#pragma once

// 3 x 3 and 4 x 4 matrix helpers over column-major float arrays (9 or 16 values).

namespace Vyr
{

void Translation3x3(float tx, float ty, float* m);
void Scale3x3(float sx, float sy, float* m);
void Rotation3x3(float degrees, float* m);

// Gives a * b, which applies b first; out may alias an input.
void Multiply3x3(const float* a, const float* b, float* out);
void Multiply4x4(const float* a, const float* b, float* out);

void MultiplyVec3Mat3(const float* v, const float* m, float* out);
void MultiplyVec4Mat4(const float* v, const float* m, float* out);

void ClipToWindow(const float* clip, int width, int height, float* out);

void CreateViewMatrix(
	float eyeX, float eyeY, float eyeZ,
	float centerX, float centerY, float centerZ,
	float upX, float upY, float upZ,
	float* m);
void CreateOrthoMatrix(float left, float right, float bottom, float top, float zNear, float zFar, float* m);
// fovY is in radians, whereas Rotation3x3 takes degrees.
void CreatePerspectiveMatrix(float fovY, float aspect, float zNear, float zFar, float* m);

} // namespace Vyr
