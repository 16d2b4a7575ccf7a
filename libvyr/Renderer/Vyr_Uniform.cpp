/*
 * Keeps the floats of one shader value and copies numbers in and out of them. The data type fixes
 * how many floats there are, and the GetValue and SetValue overloads all go through Load and
 * Store, which clip to that count. A uniform built without an allocator has no storage, so storing
 * does nothing and loading gives zeros.
 */
#include "Renderer/Vyr_Uniform.h"

#include <cstring>

namespace Vyr
{

Uniform::_DataType
Uniform::DataTypeForString(const char* name)
{
	static const char* const kNames[kNumDataTypes] = {"scalar", "vec2", "vec3", "vec4", "mat3", "mat4"};
	if (name)
	{
		for (int i = 0; i < kNumDataTypes; i++)
		{
			if (0 == strcmp(name, kNames[i]))
			{
				return (_DataType)i;
			}
		}
	}
	// Null and unknown names end up here without a warning.
	return kScalar;
}

unsigned
Uniform::GetNumValues(_DataType type)
{
	static const unsigned kCounts[kNumDataTypes] = {1, 2, 3, 4, 9, 16};
	// A type out of range has no values, and the constructor then allocates nothing.
	return (type >= kScalar && type < kNumDataTypes) ? kCounts[type] : 0;
}

Uniform::Uniform(Vyr_Allocator* allocator, _DataType type) :
	CPUResource(allocator),
	fDataType(type),
	fValues(nullptr)
{
	const unsigned count = GetNumValues();
	if (count > 0)
	{
		fValues = (float*)Vyr_Calloc(allocator, count, sizeof(float));
	}
}

Uniform::Uniform(_DataType type) :
	CPUResource(nullptr),
	fDataType(type),
	fValues(nullptr)
{
}

Uniform::~Uniform()
{
	Vyr_Free(GetAllocator(), fValues);
}

void Uniform::Store(unsigned count, const float* values)
{
	if (fValues)
	{
		// Four values stored in a vec2 lose the last two; two values stored in a vec4 leave its z
		// and w as they were.
		memcpy(fValues, values, (count < GetNumValues() ? count : GetNumValues()) * sizeof(float));
	}
}

void Uniform::Load(unsigned count, float* values) const
{
	for (unsigned i = 0; i < count; i++)
	{
		// Components beyond the type read as zero: a vec2 read through the four-value overload
		// gives x, y, 0, 0.
		values[i] = (fValues && i < GetNumValues()) ? fValues[i] : 0.f;
	}
}

void Uniform::GetValue(float& x) const
{
	float v[1];
	Load(1, v);
	x = v[0];
}
void Uniform::GetValue(float& x, float& y) const
{
	float v[2];
	Load(2, v);
	x = v[0];
	y = v[1];
}
void Uniform::GetValue(float& x, float& y, float& z) const
{
	float v[3];
	Load(3, v);
	x = v[0];
	y = v[1];
	z = v[2];
}
void Uniform::GetValue(float& x, float& y, float& z, float& w) const
{
	float v[4];
	Load(4, v);
	x = v[0];
	y = v[1];
	z = v[2];
	w = v[3];
}

void Uniform::SetValue(float x)
{
	const float v[] = {x};
	Store(1, v);
}
void Uniform::SetValue(float x, float y)
{
	const float v[] = {x, y};
	Store(2, v);
}
void Uniform::SetValue(float x, float y, float z)
{
	const float v[] = {x, y, z};
	Store(3, v);
}
void Uniform::SetValue(float x, float y, float z, float w)
{
	const float v[] = {x, y, z, w};
	Store(4, v);
}

} // namespace Vyr
