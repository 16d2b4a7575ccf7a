/*
 * Declares a float array whose length follows from the data type given at construction. The
 * accessors cover one to four components; the nine or sixteen values of a matrix are reached
 * through GetData.
 */
#pragma once

// One shader value of a fixed data type (scalar to mat4), bound at a fixed slot.

#include "Renderer/Vyr_CPUResource.h"

namespace Vyr
{

class Uniform : public CPUResource
{
public:
	// The values index the name and count tables of the implementation, so a new type goes before
	// kNumDataTypes and at the same position in both tables.
	enum _DataType : int
	{
		kScalar = 0,
		kVec2,
		kVec3,
		kVec4,
		kMat3,
		kMat4,

		kNumDataTypes
	};

	static _DataType DataTypeForString(const char* name);
	static unsigned GetNumValues(_DataType type);

public:
	Uniform(Vyr_Allocator* allocator, _DataType type);
	// Makes a uniform without storage: GetData returns null for it.
	explicit Uniform(_DataType type);
	~Uniform() override;

	_ResourceType GetType() const override { return kUniform; }

	_DataType GetDataType() const { return fDataType; }
	// A mat4 has 16 floats, so 64 bytes where a float takes four.
	unsigned GetSizeInBytes() const { return GetNumValues() * sizeof(float); }
	unsigned GetNumValues() const { return GetNumValues(fDataType); }

	// Matrices are written here directly, column-major.
	float* GetData() { return fValues; }
	const float* GetData() const { return fValues; }

	void GetValue(float& x) const;
	void GetValue(float& x, float& y) const;
	void GetValue(float& x, float& y, float& z) const;
	void GetValue(float& x, float& y, float& z, float& w) const;

	void SetValue(float x);
	void SetValue(float x, float y);
	void SetValue(float x, float y, float z);
	void SetValue(float x, float y, float z, float w);

private:
	void Store(unsigned count, const float* values);
	void Load(unsigned count, float* values) const;

private:
	_DataType fDataType;
	float* fValues;
};

} // namespace Vyr
