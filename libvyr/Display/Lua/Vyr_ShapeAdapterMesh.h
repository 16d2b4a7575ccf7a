// Vyr::ShapeAdapterMesh: fills a mesh from an options table or memory buffers, and
// gives mesh paths their Lua methods (setVertex, getVertex, setUV, getUV,
// getVertexOffset, update, getLowestIndex).
#pragma once

#include "Display/Lua/Vyr_ShapeAdapter.h"

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace Vyr
{

class ShapePath;
class TesselatorMesh;

class ShapeAdapterMesh : public ShapeAdapter
{
public:
	static const ShapeAdapterMesh& Constant();

	// A buffer's values: count elements of the element size, stride bytes apart (0: one
	// value repeated). data is null when the value at the index supplies none.
	struct Buffer
	{
		const uint8_t* data = nullptr;
		size_t count = 0;
		size_t stride = 0;
	};

	// The mode named by options.mode; triangles for anything else.
	static int GetMeshMode(lua_State* L, int optionsIndex);
	// Reads a memory object or a {buffer, count, stride, offset} table at index, starting
	// at element first; maximum (0: none) bounds the count a table may ask for.
	static bool ReadBuffer(lua_State* L, int index, size_t elementSize, size_t first, size_t maximum, Buffer& out);
	// Fills the mesh from the options; false (with a Lua error pending for the caller to
	// raise, see InitializeError) when fewer than three vertices result.
	static bool InitializeMesh(lua_State* L, int optionsIndex, ShapePath& path, bool hasZ);
	static const char* InitializeError();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;

private:
	ShapeAdapterMesh() :
		ShapeAdapter(kMesh)
	{
	}

	static ShapePath* ToMeshPath(lua_State* L);
	static int SetVertex(lua_State* L);
	static int GetVertex(lua_State* L);
	static int SetUV(lua_State* L);
	static int GetUV(lua_State* L);
	static int GetVertexOffset(lua_State* L);
	static int Update(lua_State* L);
	static int GetLowestIndex(lua_State* L);
};

} // namespace Vyr
