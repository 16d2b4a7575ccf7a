// Vyr::PathVertexArrays: what a path generates for one draw (positions and texture
// coordinates), per-vertex colours and extra per-vertex arrays kept under pointer keys.
// Colours and keyed arrays are few paths' need: they live apart, made on first use.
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
	int GetKeyCount() const;
	void Clear();
	// Whether colours or keyed arrays were ever made here.
	bool HasExtras() const { return nullptr != fExtras; }

	// Per-vertex colours the geometry reads; sized by the path before each use. The
	// list stays where it is for the arrays' life: a geometry keeps its address.
	Array<uint32_t>& GetColors();

	VertexArray fPositions;
	VertexArray fTextureCoordinates;

private:
	struct Extras
	{
		explicit Extras(Vyr_Allocator* allocator);

		Array<uint32_t> fColors;
		Array<const void*> fFloatKeys;
		PtrArray<Array<float>> fFloatArrays;
		Array<const void*> fUInt32Keys;
		PtrArray<Array<uint32_t>> fUInt32Arrays;
	};

	Extras& GetExtras();

	Extras* fExtras;
};

} // namespace Vyr
