// Vyr::PathVertexArrays: what a path generates for one draw (positions, texture
// coordinates, counts and indices) and extra per-vertex arrays kept under pointer keys.
#pragma once

#include "Core/Vyr_Array.h"
#include "Core/Vyr_PtrArray.h"
#include "Display/Geometry/Vyr_Tesselator.h"

#include <cstdint>

namespace Vyr
{

class PathVertexArrays
{
public:
	explicit PathVertexArrays(Vyr_Allocator* allocator);
	~PathVertexArrays();

	PathVertexArrays(const PathVertexArrays&) = delete;
	PathVertexArrays& operator=(const PathVertexArrays&) = delete;

	// Created only when asked; a null key gives nothing.
	Array<float>* GetFloatArray(const void* key, bool create);
	Array<uint32_t>* GetUInt32Array(const void* key, bool create);
	const Array<float>* FindFloatArray(const void* key) const;
	const Array<uint32_t>* FindUInt32Array(const void* key) const;
	// Answers whether the key was new.
	bool AddFloatKey(const void* key);
	bool AddUInt32Key(const void* key);
	int GetKeyCount() const { return fFloatKeys.Length() + fUInt32Keys.Length(); }
	void Clear();

	VertexArray fPositions;
	VertexArray fTextureCoordinates;
	Array<uint16_t> fCounts;
	Array<uint32_t> fIndices;
	// Per-vertex colours the geometry reads; sized by the path before each use.
	Array<uint32_t> fColors;

private:
	Array<const void*> fFloatKeys;
	PtrArray<Array<float>> fFloatArrays;
	Array<const void*> fUInt32Keys;
	PtrArray<Array<uint32_t>> fUInt32Arrays;
};

} // namespace Vyr
