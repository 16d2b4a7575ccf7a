#include "Display/Geometry/Vyr_PathVertexArrays.h"

namespace Vyr
{

namespace
{

int FindKey(const Array<const void*>& keys, const void* key)
{
	for (int i = 0; i < keys.Length(); i++)
	{
		if (keys[i] == key)
		{
			return i;
		}
	}
	return -1;
}

template <typename T>
Array<T>* GetOrCreate(Array<const void*>& keys, PtrArray<Array<T>>& arrays, const void* key, bool create)
{
	if (!key)
	{
		return nullptr;
	}
	const int index = FindKey(keys, key);
	if (index >= 0)
	{
		return arrays[index];
	}
	if (!create)
	{
		return nullptr;
	}
	keys.Append(key);
	arrays.Append(new Array<T>(keys.Allocator()));
	return arrays[arrays.Length() - 1];
}

} // namespace

PathVertexArrays::PathVertexArrays(Vyr_Allocator* allocator) :
	fPositions(allocator),
	fTextureCoordinates(allocator),
	fCounts(allocator),
	fIndices(allocator),
	fColors(allocator),
	fFloatKeys(allocator),
	fFloatArrays(allocator),
	fUInt32Keys(allocator),
	fUInt32Arrays(allocator)
{
}

PathVertexArrays::~PathVertexArrays() = default;

Array<float>* PathVertexArrays::GetFloatArray(const void* key, bool create)
{
	return GetOrCreate<float>(fFloatKeys, fFloatArrays, key, create);
}

Array<uint32_t>* PathVertexArrays::GetUInt32Array(const void* key, bool create)
{
	return GetOrCreate<uint32_t>(fUInt32Keys, fUInt32Arrays, key, create);
}

const Array<float>* PathVertexArrays::FindFloatArray(const void* key) const
{
	const int index = key ? FindKey(fFloatKeys, key) : -1;
	return index >= 0 ? fFloatArrays[index] : nullptr;
}

const Array<uint32_t>* PathVertexArrays::FindUInt32Array(const void* key) const
{
	const int index = key ? FindKey(fUInt32Keys, key) : -1;
	return index >= 0 ? fUInt32Arrays[index] : nullptr;
}

bool PathVertexArrays::AddFloatKey(const void* key)
{
	const bool isNew = key && FindKey(fFloatKeys, key) < 0;
	GetFloatArray(key, true);
	return isNew;
}

bool PathVertexArrays::AddUInt32Key(const void* key)
{
	const bool isNew = key && FindKey(fUInt32Keys, key) < 0;
	GetUInt32Array(key, true);
	return isNew;
}

void PathVertexArrays::Clear()
{
	fPositions.Clear();
	fTextureCoordinates.Clear();
	fIndices.Clear();
}

} // namespace Vyr
