/*
 * Holds the vertex lists a path generates, with colours and keyed arrays in a separate block that
 * is allocated on first demand. Each kind of keyed array is a pair of parallel lists, keys and
 * arrays, in which one index serves both. The const finders and the key count treat a missing
 * block as empty and never make it.
 */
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

// Searches linearly and appends to both lists together, so that a key and its array share an
// index; appending to one alone would mismatch every later lookup.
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
	fExtras(nullptr)
{
}

PathVertexArrays::~PathVertexArrays()
{
	delete fExtras;
}

PathVertexArrays::Extras::Extras(Vyr_Allocator* allocator) :
	fColors(allocator),
	fFloatKeys(allocator),
	fFloatArrays(allocator),
	fUInt32Keys(allocator),
	fUInt32Arrays(allocator)
{
}

PathVertexArrays::Extras& PathVertexArrays::GetExtras()
{
	if (!fExtras)
	{
		fExtras = new Extras(fPositions.Allocator());
	}
	return *fExtras;
}

Array<uint32_t>& PathVertexArrays::GetColors()
{
	return GetExtras().fColors;
}

int PathVertexArrays::GetKeyCount() const
{
	return fExtras ? fExtras->fFloatKeys.Length() + fExtras->fUInt32Keys.Length() : 0;
}

Array<float>* PathVertexArrays::GetFloatArray(const void* key, bool create)
{
	// A plain lookup stops here while there is no block, so asking for an absent key allocates
	// nothing.
	if (!key || (!create && !fExtras))
	{
		return nullptr;
	}
	Extras& extras = GetExtras();
	return GetOrCreate<float>(extras.fFloatKeys, extras.fFloatArrays, key, create);
}

Array<uint32_t>* PathVertexArrays::GetUInt32Array(const void* key, bool create)
{
	if (!key || (!create && !fExtras))
	{
		return nullptr;
	}
	Extras& extras = GetExtras();
	return GetOrCreate<uint32_t>(extras.fUInt32Keys, extras.fUInt32Arrays, key, create);
}

const Array<float>* PathVertexArrays::FindFloatArray(const void* key) const
{
	const int index = key && fExtras ? FindKey(fExtras->fFloatKeys, key) : -1;
	return index >= 0 ? fExtras->fFloatArrays[index] : nullptr;
}

const Array<uint32_t>* PathVertexArrays::FindUInt32Array(const void* key) const
{
	const int index = key && fExtras ? FindKey(fExtras->fUInt32Keys, key) : -1;
	return index >= 0 ? fExtras->fUInt32Arrays[index] : nullptr;
}

bool PathVertexArrays::AddFloatKey(const void* key)
{
	// Newness must be tested before the next call, which creates the array. A null key answers
	// false and stores nothing.
	const bool isNew = key && !FindFloatArray(key);
	GetFloatArray(key, true);
	return isNew;
}

bool PathVertexArrays::AddUInt32Key(const void* key)
{
	const bool isNew = key && !FindUInt32Array(key);
	GetUInt32Array(key, true);
	return isNew;
}

// Empties only the generated lists; colours and keyed arrays survive with their contents.
void PathVertexArrays::Clear()
{
	fPositions.Clear();
	fTextureCoordinates.Clear();
}

} // namespace Vyr
