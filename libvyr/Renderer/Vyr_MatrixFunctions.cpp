/*
 * Builds and multiplies column-major matrices, where the element at a given row and column is
 * m[column * N + row]. Vectors are columns on the right of the matrix, which is why translation
 * sits in the last column. The sized entry points forward to two templates that collect their
 * result locally before copying it out.
 */
#include "Renderer/Vyr_MatrixFunctions.h"

#include <cmath>
#include <cstring>

namespace Vyr
{

static void
Identity3x3(float* m)
{
	memset(m, 0, 9 * sizeof(float));
	m[0] = m[4] = m[8] = 1.f;
}

void Translation3x3(float tx, float ty, float* m)
{
	Identity3x3(m);
	m[6] = tx;
	m[7] = ty;
}

void Scale3x3(float sx, float sy, float* m)
{
	Identity3x3(m);
	m[0] = sx;
	m[4] = sy;
}

// A positive angle turns +x towards +y: 90 degrees takes (1, 0) to about (0, 1).
void Rotation3x3(float degrees, float* m)
{
	const float radians = degrees * (float)M_PI / 180.f;
	const float c = cosf(radians);
	const float s = sinf(radians);
	Identity3x3(m);
	m[0] = c;
	m[1] = s;
	m[3] = -s;
	m[4] = c;
}

template <int N>
static void
MultiplyNxN(const float* a, const float* b, float* out)
{
	// The local result lets out be the same array as a or b; writing in place would spoil values
	// still to be read.
	float result[N * N];
	for (int column = 0; column < N; column++)
	{
		for (int row = 0; row < N; row++)
		{
			float sum = 0.f;
			for (int k = 0; k < N; k++)
			{
				sum += a[k * N + row] * b[column * N + k];
			}
			result[column * N + row] = sum;
		}
	}
	memcpy(out, result, sizeof(result));
}

template <int N>
static void
MultiplyVecMat(const float* v, const float* m, float* out)
{
	float result[N];
	for (int row = 0; row < N; row++)
	{
		float sum = 0.f;
		for (int k = 0; k < N; k++)
		{
			sum += m[k * N + row] * v[k];
		}
		result[row] = sum;
	}
	memcpy(out, result, sizeof(result));
}

void Multiply3x3(const float* a, const float* b, float* out)
{
	MultiplyNxN<3>(a, b, out);
}

void Multiply4x4(const float* a, const float* b, float* out)
{
	MultiplyNxN<4>(a, b, out);
}

void MultiplyVec3Mat3(const float* v, const float* m, float* out)
{
	MultiplyVecMat<3>(v, m, out);
}

void MultiplyVec4Mat4(const float* v, const float* m, float* out)
{
	MultiplyVecMat<4>(v, m, out);
}

// Divides by w and maps -1..1 to 0..size: x = 1, w = 2 and width 100 give (0.25 + 0.5) * 100 = 75.
// clip[3] must not be zero.
void ClipToWindow(const float* clip, int width, int height, float* out)
{
	out[0] = (clip[0] / clip[3] * 0.5f + 0.5f) * width;
	out[1] = (clip[1] / clip[3] * 0.5f + 0.5f) * height;
}

static void
Normalize3(float* v)
{
	const float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
	// A zero vector stays as it is instead of being divided by zero.
	if (length > 0.f)
	{
		v[0] /= length;
		v[1] /= length;
		v[2] /= length;
	}
}

static void
Cross3(const float* a, const float* b, float* out)
{
	out[0] = a[1] * b[2] - a[2] * b[1];
	out[1] = a[2] * b[0] - a[0] * b[2];
	out[2] = a[0] * b[1] - a[1] * b[0];
}

static float
Dot3(const float* a, const float* b)
{
	return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void CreateViewMatrix(
	float eyeX, float eyeY, float eyeZ,
	float centerX, float centerY, float centerZ,
	float upX, float upY, float upZ,
	float* m)
{
	const float eye[3] = {eyeX, eyeY, eyeZ};
	float f[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
	float up[3] = {upX, upY, upZ};
	Normalize3(f);
	Normalize3(up);
	float s[3];
	Cross3(f, up, s);
	Normalize3(s);
	float u[3];
	// Recomputing up from s and f makes the axes perpendicular even when the given up vector is
	// tilted. It must not be parallel to the view direction, or s and u become zero.
	Cross3(s, f, u);

	// Rows (s, -s.eye), (u, -u.eye), (-f, f.eye), (0, 0, 0, 1), stored by column.
	m[0] = s[0];
	m[4] = s[1];
	m[8] = s[2];
	m[12] = -Dot3(s, eye);
	m[1] = u[0];
	m[5] = u[1];
	m[9] = u[2];
	m[13] = -Dot3(u, eye);
	m[2] = -f[0];
	m[6] = -f[1];
	m[10] = -f[2];
	m[14] = Dot3(f, eye);
	m[3] = 0.f;
	m[7] = 0.f;
	m[11] = 0.f;
	m[15] = 1.f;
}

void CreateOrthoMatrix(float left, float right, float bottom, float top, float zNear, float zFar, float* m)
{
	memset(m, 0, 16 * sizeof(float));
	// Maps left..right to -1..1: for 0..200 the scale is 0.01 and the offset -1, so 200 lands on
	// 1. Opposite bounds must differ.
	m[0] = 2.f / (right - left);
	m[5] = 2.f / (top - bottom);
	m[10] = -2.f / (zFar - zNear);
	m[12] = -(right + left) / (right - left);
	m[13] = -(top + bottom) / (top - bottom);
	m[14] = -(zFar + zNear) / (zFar - zNear);
	m[15] = 1.f;
}

void CreatePerspectiveMatrix(float fovY, float aspect, float zNear, float zFar, float* m)
{
	const float t = tanf(fovY * 0.5f);
	memset(m, 0, 16 * sizeof(float));
	m[0] = 1.f / (t * aspect);
	m[5] = 1.f / t;
	m[10] = -(zNear + zFar) / (zFar - zNear);
	// Puts -z into w, so the later divide shrinks distant points. With zNear 1 and zFar 3, m[10]
	// is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
	m[11] = -1.f;
	m[14] = -2.f * zFar * zNear / (zFar - zNear);
}

} // namespace Vyr
