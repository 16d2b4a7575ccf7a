// The mesh reader and the mesh path's methods. Every value from a script is checked
// before it reaches the mesh's arrays: buffers by their byte size with 64-bit offsets,
// indices against the vertex count, copies against the arrays they land in.
#include "Display/Lua/Vyr_ShapeAdapterMesh.h"

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Display/Geometry/Vyr_ShapePath.h"
#include "Display/Geometry/Vyr_TesselatorMesh.h"

#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaUserdataProxy.h"

#include "orvane/OrvaneLua.h"
#include "orvane/OrvaneMemory.h"

#include "lauxlib.h"
#include "lua.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Vyr
{

namespace
{

constexpr unsigned kPathVertices = ClosedPath::kFill | ClosedPath::kStroke;
constexpr unsigned kObjectGeometry =
	DisplayObject::kGeometryFlag | DisplayObject::kStageMatrixFlag | DisplayObject::kStageBoundsFlag;

const char kFewVertices[] =
	"display.newMesh() at least 3 pairs of (x;y) coordinates must be provided in 'vertices' parameter";

// The comparison is negated so that NaN counts as a difference. The tolerance is absolute: it
// hides tiny changes near zero, but between values of 1 and above any two distinct floats differ.
bool Differs(float a, float b)
{
	return !(std::fabs(a - b) < FLT_EPSILON);
}

// A field that names a memory buffer rather than a table of numbers.
bool IsBufferValue(lua_State* L, int index)
{
	const int type = lua_type(L, index);
	if (type == LUA_TSTRING || type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA)
	{
		// A string counts as raw bytes here, not as text to be parsed.
		return true;
	}
	if (type != LUA_TTABLE)
	{
		return false;
	}
	lua_getfield(L, index, "buffer");
	const bool has = !lua_isnil(L, -1);
	lua_pop(L, 1);
	return has;
}

// The optional integer field; false when absent.
bool IntegerField(lua_State* L, int table, const char* key, lua_Integer& out)
{
	lua_getfield(L, table, key);
	// Only real numbers count, not numeric strings. When the field is missing, out keeps the
	// caller's value, which is how ReadBuffer's defaults survive.
	const bool present = lua_type(L, -1) == LUA_TNUMBER;
	if (present)
	{
		out = lua_tointeger(L, -1);
	}
	lua_pop(L, 1);
	return present;
}

bool BooleanField(lua_State* L, int table, const char* key)
{
	lua_getfield(L, table, key);
	// Lua truth applies: a missing field is false, but the number 0 is true.
	const bool value = lua_toboolean(L, -1) != 0;
	lua_pop(L, 1);
	return value;
}

template <typename T>
T ElementAt(const ShapeAdapterMesh::Buffer& buffer, size_t i)
{
	T value;
	// Copied bytewise because a script's offset and stride may leave the element unaligned. A
	// stride of 0 reads the first element for every i.
	std::memcpy(&value, buffer.data + i * buffer.stride, sizeof(T));
	return value;
}

Vertex2 PairAt(const ShapeAdapterMesh::Buffer& buffer, size_t i)
{
	float pair[2];
	std::memcpy(pair, buffer.data + i * buffer.stride, sizeof(pair));
	return Vertex2{pair[0], pair[1]};
}

// Reads pairs (and z with hasZ) from a number table; a pair is taken only when its
// entries are numbers.
void ReadPairs(lua_State* L, int table, int components, size_t first, size_t count, VertexArray& out, Array<float>* z)
{
	for (size_t i = 0; i < count; ++i)
	{
		// Lua tables count from 1: with three components and first 2, the first pair is read from
		// slots 7 and 8 and its z from slot 9.
		const lua_Integer at = lua_Integer(components) * lua_Integer(first + i) + 1;
		lua_rawgeti(L, table, (int)at);
		lua_rawgeti(L, table, (int)at + 1);
		// A skipped pair leaves no gap, so later pairs move up and out can end up shorter than
		// count. Callers must use its length, not the count they asked for.
		if (lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER)
		{
			out.Append(Vertex2{(float)lua_tonumber(L, -2), (float)lua_tonumber(L, -1)});
			if (z)
			{
				lua_rawgeti(L, table, (int)at + 2);
				// A z that is not a number becomes 0, so the z array still gains one value per
				// accepted pair.
				z->Append((float)lua_tonumber(L, -1));
				lua_pop(L, 1);
			}
		}
		lua_pop(L, 2);
	}
}

// Subtracts the centre of the vertices' bounding box and answers it.
Vertex2 Centre(VertexArray& vertices)
{
	Rect bounds;
	for (const Vertex2& v : vertices)
	{
		bounds.Union(v.x, v.y);
	}
	// Empty bounds leave the vertices as they are and give a zero offset.
	if (!bounds.NotEmpty())
	{
		return Vertex2{0.f, 0.f};
	}
	// For x from 0 to 100 and y from 0 to 50 the centre is (50, 25), and the stored vertices then
	// run from -50 to 50 and from -25 to 25. Callers keep the result as the vertex offset, so
	// script coordinates can be restored.
	const Vertex2 centre{0.5f * (bounds.xMin + bounds.xMax), 0.5f * (bounds.yMin + bounds.yMax)};
	for (Vertex2& v : vertices)
	{
		v.x -= centre.x;
		v.y -= centre.y;
	}
	return centre;
}

// The cast is unchecked: the path must already hold a mesh tesselator.
TesselatorMesh& MeshOf(ShapePath& path)
{
	return *static_cast<TesselatorMesh*>(path.GetTesselator());
}

// The index at the stack position made zero-based; one outside 16 bits names no vertex
// (0xFFFF), so the count of valid indices leaves it out instead of its low bits naming one.
uint16_t MeshIndexAt(lua_State* L, int index, int bias)
{
	const lua_Integer given = lua_tointeger(L, index);
	// The range is tested on the wide integer before narrowing. With bias -1, 1 to 65535 map to 0
	// to 65534, while 0 and 65536 both give 0xFFFF.
	if (given < -lua_Integer(bias) || given > lua_Integer(0xFFFE) - bias)
	{
		return 0xFFFF;
	}
	return uint16_t(given + bias);
}

} // namespace

const ShapeAdapterMesh& ShapeAdapterMesh::Constant()
{
	static const ShapeAdapterMesh sAdapter;
	return sAdapter;
}

const char* ShapeAdapterMesh::InitializeError()
{
	return kFewVertices;
}

int ShapeAdapterMesh::GetMeshMode(lua_State* L, int optionsIndex)
{
	if (!lua_istable(L, optionsIndex))
	{
		return TesselatorMesh::kTriangles;
	}
	lua_getfield(L, optionsIndex, "mode");
	// The string belongs to Lua and is only sure to live while it is on the stack, so the pop
	// waits until the comparisons are done.
	const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
	static const char* const kNames[] = {"strip", "fan", "triangles", "indexed", "lineLoop", "lines"};
	int mode = TesselatorMesh::kTriangles;
	for (int i = 0; i < 6; ++i)
	{
		if (std::strcmp(name, kNames[i]) == 0)
		{
			// The position in kNames is itself the mode, so the names must stay in the order of
			// the TesselatorMesh modes.
			mode = i;
		}
	}
	lua_pop(L, 1);
	return mode;
}

// On success out points straight into the memory object's bytes; nothing is copied, so it must be
// used while that object is alive and unchanged. Both branches restore the stack to its height on
// entry.
bool ShapeAdapterMesh::ReadBuffer(lua_State* L, int index, size_t elementSize, size_t first, size_t maximum, Buffer& out)
{
	// Made absolute first, since the fields pushed below would shift a relative index.
	index = Lua::Normalize(L, index);
	out = Buffer();
	const int top = lua_gettop(L);
	OrvaneMemoryInterface memory;
	if (!lua_istable(L, index))
	{
		if (!OrvaneMemoryAcquireInterface(L, index, &memory) || !memory.getReadableBytes)
		{
			lua_settop(L, top);
			return false;
		}
		const size_t size = memory.getByteCount(&memory);
		out.data = static_cast<const uint8_t*>(memory.getReadableBytes(&memory));
		// Bytes left over at the end are dropped: 10 bytes of 4-byte elements count as 2.
		out.count = size / elementSize;
		out.stride = elementSize;
		if (maximum && out.count > maximum)
		{
			// Never more than the output holds.
			out.count = maximum;
		}
		lua_settop(L, top);
		return out.data != nullptr;
	}
	lua_getfield(L, index, "buffer");
	const bool readable = OrvaneMemoryAcquireInterface(L, -1, &memory) && memory.getReadableBytes;
	lua_settop(L, top);
	if (!readable)
	{
		return false;
	}
	const auto* bytes = static_cast<const uint8_t*>(memory.getReadableBytes(&memory));
	const uint64_t size = memory.getByteCount(&memory);
	// An absent count stays 0 and so passes both checks below; hasCount tells it apart from an
	// explicit 0.
	lua_Integer count = 0;
	const bool hasCount = IntegerField(L, index, "count", count);
	if (count < 0)
	{
		OrvaneLuaWarning(L, "%s", "`count` must not be negative");
		return false;
	}
	// An explicit count above the maximum is refused, while a count derived from the buffer's size
	// is merely cut down to it further on.
	if (maximum && uint64_t(count) > maximum)
	{
		OrvaneLuaWarning(L, "%s", "Too many values to fit in output");
		return false;
	}
	lua_Integer stride = (lua_Integer)elementSize;
	if (IntegerField(L, index, "stride", stride))
	{
		// A stride of 0 is allowed and repeats one value; anything from 1 to just below the
		// element size would make elements overlap and is refused.
		if (stride < 0 || (stride > 0 && stride < (lua_Integer)elementSize))
		{
			OrvaneLuaWarning(L, "%s", "`stride` is too low");
			return false;
		}
		// With no step between elements the buffer's size says nothing about how many are wanted.
		if (stride == 0 && !hasCount)
		{
			OrvaneLuaWarning(L, "%s", "Explicit zero `stride` expects `count`");
			return false;
		}
	}
	lua_Integer offset = 0;
	IntegerField(L, index, "offset", offset);
	if (offset < 0)
	{
		OrvaneLuaWarning(L, "%s", "`offset` must not be negative");
		return false;
	}
	uint64_t start = 0;
	// The start is first * stride + offset. Both steps check for overflow, as a wrapped result
	// could look like a small, valid position.
	if (__builtin_mul_overflow(uint64_t(first), uint64_t(stride), &start) || __builtin_add_overflow(start, uint64_t(offset), &start))
	{
		OrvaneLuaWarning(L, "%s", "Buffer not large enough to supply any values");
		return false;
	}
	if (stride > 0)
	{
		// The last element needs only its own size, not a full stride. With 32 bytes, start 4,
		// element 8 and stride 12 this gives (32 - 4 - 8) / 12 + 1 = 2: bytes 4 to 11 and 16 to
		// 23. The tests before the division keep the unsigned subtractions from wrapping.
		const uint64_t available = start < size && size - start >= elementSize ? (size - start - elementSize) / uint64_t(stride) + 1 : 0;
		if (available == 0)
		{
			OrvaneLuaWarning(L, "%s", "Buffer not large enough to supply any values");
			return false;
		}
		if (hasCount && uint64_t(count) > available)
		{
			OrvaneLuaWarning(L, "%s", "Buffer not large enough to supply `count` values");
			return false;
		}
		out.count = hasCount ? size_t(count) : size_t(available);
		if (maximum && out.count > maximum)
		{
			out.count = maximum;
		}
	}
	else
	{
		// Only one element has to fit, however large count is, because each read returns to the
		// same bytes.
		if (start > size || size - start < elementSize)
		{
			OrvaneLuaWarning(L, "%s", "Buffer not large enough to supply (repeated) value");
			return false;
		}
		out.count = size_t(count);
	}
	out.data = bytes + start;
	out.stride = size_t(stride);
	return true;
}

// Indices are read first because narrowing them decides which vertices and UVs are loaded. Values
// are appended to the mesh's arrays, so this is meant for a mesh whose arrays are still empty. On
// false the arrays may already be partly filled.
bool ShapeAdapterMesh::InitializeMesh(lua_State* L, int optionsIndex, ShapePath& path, bool hasZ)
{
	optionsIndex = Lua::Normalize(L, optionsIndex);
	if (!lua_istable(L, optionsIndex))
	{
		return false;
	}
	TesselatorMesh& mesh = MeshOf(path);
	// The bias applies only to indices from a Lua table; those from a buffer are taken as
	// zero-based whatever this option says.
	const int bias = BooleanField(L, optionsIndex, "zeroBasedIndices") ? 0 : -1;
	const bool narrow = BooleanField(L, optionsIndex, "narrowIndexedRanges");

	IndexArray& indices = mesh.GetIndices();
	// Starting from the opposite extremes lets the first index set both limits.
	uint16_t smallest = 0xFFFF;
	uint16_t largest = 0;
	lua_getfield(L, optionsIndex, "indices");
	const int indicesIndex = lua_gettop(L);
	if (IsBufferValue(L, indicesIndex))
	{
		Buffer buffer;
		if (ReadBuffer(L, indicesIndex, sizeof(uint16_t), 0, 0, buffer))
		{
			for (size_t i = 0; i < buffer.count; ++i)
			{
				const uint16_t value = ElementAt<uint16_t>(buffer, i);
				indices.Append(value);
				smallest = std::min(smallest, value);
				largest = std::max(largest, value);
			}
		}
	}
	else if (lua_istable(L, indicesIndex))
	{
		const int n = (int)lua_objlen(L, indicesIndex);
		for (int i = 1; i <= n; ++i)
		{
			lua_rawgeti(L, indicesIndex, i);
			if (lua_type(L, -1) == LUA_TNUMBER)
			{
				const uint16_t value = MeshIndexAt(L, -1, bias);
				indices.Append(value);
				smallest = std::min(smallest, value);
				largest = std::max(largest, value);
			}
			lua_pop(L, 1);
		}
	}
	lua_pop(L, 1);

	size_t firstVertex = 0;
	size_t range = 0;
	if (indices.Length() > 0)
	{
		// Stored before narrowing, so getLowestIndex reports the value in the script's full vertex
		// range.
		mesh.SetLowestIndex(smallest);
		if (narrow)
		{
			// Indices 10, 12, 11 become 0, 2, 1, with firstVertex 10 and range 3, so only vertices
			// 10 to 12 are loaded.
			for (uint16_t& index : indices)
			{
				index = (uint16_t)(index - smallest);
			}
			firstVertex = smallest;
			range = size_t(largest) - smallest + 1;
		}
	}

	// A buffer value's pairs from the first vertex on, no more than the indices reach.
	auto appendBufferPairs = [&](int index, VertexArray& out)
	{
		Buffer buffer;
		if (ReadBuffer(L, index, 2 * sizeof(float), firstVertex, 0, buffer))
		{
			const size_t count = range ? std::min(range, buffer.count) : buffer.count;
			for (size_t i = 0; i < count; ++i)
			{
				out.Append(PairAt(buffer, i));
			}
		}
	};

	VertexArray& vertices = mesh.GetVertices();
	Array<float>* z = hasZ ? path.GetFillArrays().GetFloatArray(TesselatorMesh::GetCacheKey(), true) : nullptr;
	lua_getfield(L, optionsIndex, "vertices");
	const int verticesIndex = lua_gettop(L);
	if (IsBufferValue(L, verticesIndex))
	{
		appendBufferPairs(verticesIndex, vertices);
	}
	else if (lua_istable(L, verticesIndex))
	{
		const int components = hasZ ? 3 : 2;
		// Without narrowing the table's length decides: nine numbers are three vertices with z, or
		// four pairs and an unused number without it.
		const size_t count = range ? range : lua_objlen(L, verticesIndex) / components;
		ReadPairs(L, verticesIndex, components, firstVertex, count, vertices, z);
		// Only vertices from a number table are centred here; those from a buffer keep their
		// coordinates and set no offset.
		mesh.SetVertexOffset(Centre(vertices));
	}
	lua_pop(L, 1);

	VertexArray& uvs = mesh.GetTextureCoordinates();
	lua_getfield(L, optionsIndex, "uvs");
	const int uvsIndex = lua_gettop(L);
	if (IsBufferValue(L, uvsIndex))
	{
		appendBufferPairs(uvsIndex, uvs);
	}
	else if (lua_istable(L, uvsIndex))
	{
		const size_t count = range ? range : lua_objlen(L, uvsIndex) / 2;
		// UVs must match the vertices actually accepted. Pairs skipped for not being numbers lower
		// that number, and the UV table is then ignored as a whole.
		if (count == (size_t)vertices.Length())
		{
			ReadPairs(L, uvsIndex, 2, firstVertex, count, uvs, nullptr);
		}
	}
	lua_pop(L, 1);

	if (vertices.Length() < 3)
	{
		return false;
	}
	// Unusable indices only cause a warning; the mesh is still accepted.
	if (mesh.GetMode() == TesselatorMesh::kIndexed && mesh.CountValidIndices() < indices.Length())
	{
		OrvaneLuaWarning(L, "display.newMesh() uses only the first %d of %d indices: the others name no vertex or leave a triangle incomplete",
			mesh.CountValidIndices(), indices.Length());
	}
	// Bounds are recomputed last, once the vertices have been filled and centred.
	mesh.InvalidateBounds();
	mesh.UpdateBounds();
	return true;
}

ShapePath* ShapeAdapterMesh::ToMeshPath(lua_State* L)
{
	LuaUserdataProxy* proxy = LuaUserdataProxy::ToProxy(L, 1);
	// Comparing the adapter's address with the single mesh adapter proves the path's kind. Proxies
	// of other shapes, and those without an object, yield null, and the Lua methods then return
	// nothing.
	if (!proxy || proxy->GetAdapter() != &Constant() || !proxy->GetObject())
	{
		return nullptr;
	}
	return static_cast<ShapePath*>(proxy->GetObject());
}

int ShapeAdapterMesh::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	if (!PathOf(proxy) || !key)
	{
		return 0;
	}
	static const char* const kKeys[] = {
		"setVertex", "getVertex", "setUV", "getUV", "getVertexOffset", "update", "getLowestIndex"};
	// Paired with kKeys by position; a new method needs an entry in both arrays and a higher loop
	// limit.
	static const lua_CFunction kFunctions[] = {SetVertex, GetVertex, SetUV, GetUV, GetVertexOffset, Update, GetLowestIndex};
	for (int i = 0; i < 7; ++i)
	{
		if (std::strcmp(key, kKeys[i]) == 0)
		{
			Lua::PushCachedFunction(L, kFunctions[i]);
			return 1;
		}
	}
	// The shared keys, such as "type", remain readable on a mesh.
	return ShapeAdapter::ValueForKey(proxy, L, key);
}

int ShapeAdapterMesh::SetVertex(lua_State* L)
{
	ShapePath* path = ToMeshPath(L);
	if (!path)
	{
		return 0;
	}
	TesselatorMesh& mesh = MeshOf(*path);
	VertexArray& vertices = mesh.GetVertices();
	const lua_Integer i = luaL_checkinteger(L, 2);
	// Checked at full integer width, so the later cast to 32 bits cannot turn a huge index into a
	// valid one.
	if (i < 1 || i > vertices.Length())
	{
		return luaL_argerror(L, 2, "index is out of bounds");
	}
	const Vertex2 offset = mesh.GetVertexOffset();
	// Scripts use uncentred coordinates while the mesh stores centred ones: with offset (50, 25),
	// a vertex set to (60, 30) is stored as (10, 5). The offset itself stays unchanged, so the
	// other vertices keep their script positions.
	const float x = (float)luaL_checknumber(L, 3) - offset.x;
	const float y = (float)luaL_checknumber(L, 4) - offset.y;
	Vertex2& vertex = vertices[(int32_t)i - 1];
	bool changed = Differs(vertex.x, x) || Differs(vertex.y, y);
	Array<float>* z = path->GetFillArrays().GetFloatArray(TesselatorMesh::GetCacheKey(), false);
	if (z && lua_type(L, 5) == LUA_TNUMBER)
	{
		// The z array can be shorter than the vertices, so it is padded with zeros before slot i
		// is touched.
		z->PadToSize(vertices.Length(), 0.f);
		float& stored = (*z)[(int32_t)i - 1];
		const float value = (float)lua_tonumber(L, 5);
		changed = changed || Differs(stored, value);
		stored = value;
	}
	// Writing the same values again skips the invalidation, and with it a needless rebuild.
	if (changed)
	{
		vertex = Vertex2{x, y};
		mesh.InvalidateBounds();
		Invalidate(*path, kPathVertices, kObjectGeometry);
	}
	return 0;
}

int ShapeAdapterMesh::GetVertex(lua_State* L)
{
	ShapePath* path = ToMeshPath(L);
	if (!path)
	{
		return 0;
	}
	TesselatorMesh& mesh = MeshOf(*path);
	const VertexArray& vertices = mesh.GetVertices();
	const lua_Integer i = luaL_checkinteger(L, 2);
	if (i < 1 || i > vertices.Length())
	{
		// Reading out of bounds warns and returns nothing, whereas setVertex raises a Lua error.
		OrvaneLuaWarning(L, "mesh:getVertex() index is out of bounds");
		return 0;
	}
	const Vertex2 offset = mesh.GetVertexOffset();
	const Vertex2 vertex = vertices[(int32_t)i - 1];
	// Adds back the offset that SetVertex subtracts, so a script reads the coordinates it wrote.
	lua_pushnumber(L, vertex.x + offset.x);
	lua_pushnumber(L, vertex.y + offset.y);
	const Array<float>* z = path->GetFillArrays().FindFloatArray(TesselatorMesh::GetCacheKey());
	if (!z)
	{
		return 2;
	}
	// A third value is returned only when the path has a z array; vertices beyond its end report
	// 0.
	lua_pushnumber(L, i <= z->Length() ? (*z)[(int32_t)i - 1] : 0.f);
	return 3;
}

int ShapeAdapterMesh::SetUV(lua_State* L)
{
	ShapePath* path = ToMeshPath(L);
	if (!path)
	{
		return 0;
	}
	TesselatorMesh& mesh = MeshOf(*path);
	// The bounds are brought up to date before the texture coordinates are used, as in GetUV and
	// Update.
	mesh.UpdateBounds();
	VertexArray& uvs = mesh.GetTextureCoordinates();
	const lua_Integer i = luaL_checkinteger(L, 2);
	if (i < 1 || i > uvs.Length())
	{
		return luaL_argerror(L, 2, "index is out of bounds");
	}
	const float u = (float)luaL_checknumber(L, 3);
	const float v = (float)luaL_checknumber(L, 4);
	Vertex2& uv = uvs[(int32_t)i - 1];
	if (Differs(uv.x, u) || Differs(uv.y, v))
	{
		uv = Vertex2{u, v};
		// Positions have not moved, so only the texture data and the object's geometry are marked,
		// not its stage bounds.
		Invalidate(*path, ClosedPath::kFillTexture, DisplayObject::kGeometryFlag);
	}
	return 0;
}

int ShapeAdapterMesh::GetUV(lua_State* L)
{
	ShapePath* path = ToMeshPath(L);
	if (!path)
	{
		return 0;
	}
	TesselatorMesh& mesh = MeshOf(*path);
	mesh.UpdateBounds();
	const VertexArray& uvs = mesh.GetTextureCoordinates();
	const lua_Integer i = luaL_checkinteger(L, 2);
	if (i < 1 || i > uvs.Length())
	{
		OrvaneLuaWarning(L, "mesh:getVertex() index is out of bounds");
		return 0;
	}
	lua_pushnumber(L, uvs[(int32_t)i - 1].x);
	lua_pushnumber(L, uvs[(int32_t)i - 1].y);
	return 2;
}

int ShapeAdapterMesh::GetVertexOffset(lua_State* L)
{
	ShapePath* path = ToMeshPath(L);
	if (!path)
	{
		return 0;
	}
	const Vertex2 offset = MeshOf(*path).GetVertexOffset();
	lua_pushnumber(L, offset.x);
	lua_pushnumber(L, offset.y);
	return 2;
}

int ShapeAdapterMesh::GetLowestIndex(lua_State* L)
{
	ShapePath* path = ToMeshPath(L);
	if (!path)
	{
		return 0;
	}
	lua_pushinteger(L, MeshOf(*path).GetLowestIndex());
	return 1;
}

// Overwrites the mesh in place: none of the arrays changes length here. Indices are handled first
// because they can move the starting vertex for the later fields, and the dirty bits are gathered
// for a single invalidation at the end.
int ShapeAdapterMesh::Update(lua_State* L)
{
	ShapePath* path = ToMeshPath(L);
	if (!path || !lua_istable(L, 2))
	{
		return 0;
	}
	const int options = 2;
	TesselatorMesh& mesh = MeshOf(*path);
	const int bias = BooleanField(L, options, "zeroBasedIndices") ? 0 : -1;
	const bool narrow = BooleanField(L, options, "narrowIndexedRanges");
	lua_Integer lowest = 0;
	IntegerField(L, options, "lowestIndex", lowest);
	// A negative lowestIndex counts as 0.
	size_t first = lowest > 0 ? size_t(lowest) : 0;
	unsigned pathBits = 0;
	unsigned objectBits = 0;

	IndexArray& indices = mesh.GetIndices();
	lua_getfield(L, options, "indices");
	const int indicesIndex = lua_gettop(L);
	bool readIndices = false;
	bool changedIndices = false;
	uint16_t smallest = 0xFFFF;
	uint16_t largest = 0;
	auto take = [&](int32_t at, uint16_t value)
	{
		// The comparison must come before the write, or no change would be seen.
		changedIndices = changedIndices || indices[at] != value;
		indices[at] = value;
		smallest = std::min(smallest, value);
		largest = std::max(largest, value);
	};
	if (IsBufferValue(L, indicesIndex))
	{
		Buffer buffer;
		// ReadBuffer takes a maximum of 0 as no limit, so an empty index array has to be ruled out
		// first. A buffer shorter than the array leaves the remaining indices as they were.
		if (indices.Length() > 0 && ReadBuffer(L, indicesIndex, sizeof(uint16_t), 0, (size_t)indices.Length(), buffer))
		{
			readIndices = true;
			for (size_t i = 0; i < buffer.count; ++i)
			{
				take((int32_t)i, ElementAt<uint16_t>(buffer, i));
			}
		}
	}
	else if (lua_istable(L, indicesIndex))
	{
		// A table must match the index count exactly, unlike a buffer, which may supply fewer.
		if ((int)lua_objlen(L, indicesIndex) != indices.Length())
		{
			OrvaneLuaWarning(L, "Indices not updated: the amount of Indices in the mesh is not equal to the amount in the table");
		}
		else
		{
			readIndices = true;
			for (int i = 0; i < indices.Length(); ++i)
			{
				lua_rawgeti(L, indicesIndex, i + 1);
				// An entry that is not a number keeps the old index and does not count towards the
				// smallest.
				if (lua_type(L, -1) == LUA_TNUMBER)
				{
					take(i, MeshIndexAt(L, -1, bias));
				}
				lua_pop(L, 1);
			}
		}
	}
	lua_pop(L, 1);
	if (readIndices)
	{
		// Once indices are read, they replace lowestIndex as the source of the starting vertex.
		first = 0;
		if (changedIndices)
		{
			mesh.SetLowestIndex(smallest);
			if (narrow)
			{
				for (uint16_t& index : indices)
				{
					index = (uint16_t)(index - smallest);
				}
				first = smallest;
			}
			if (mesh.CountValidIndices() < indices.Length())
			{
				OrvaneLuaWarning(L, "mesh:update() uses only the first %d of %d indices: the others name no vertex or leave a triangle incomplete",
					mesh.CountValidIndices(), indices.Length());
			}
			objectBits |= kObjectGeometry;
			pathBits |= ClosedPath::kFillIndices;
		}
	}

	VertexArray& vertices = mesh.GetVertices();
	lua_getfield(L, options, "vertices");
	const int verticesIndex = lua_gettop(L);
	if (IsBufferValue(L, verticesIndex))
	{
		Buffer buffer;
		if (ReadBuffer(L, verticesIndex, 2 * sizeof(float), first, (size_t)vertices.Length(), buffer))
		{
			bool allZero = true;
			for (size_t i = 0; i < buffer.count; ++i)
			{
				vertices[(int32_t)i] = PairAt(buffer, i);
				allZero = allZero && vertices[(int32_t)i].x == 0.f && vertices[(int32_t)i].y == 0.f;
			}
			// Incoming coordinates are uncentred, so a new offset is computed. If all values read
			// are zero, or none are, the offset is set to zero without centring.
			mesh.SetVertexOffset(allZero ? Vertex2{0.f, 0.f} : Centre(vertices));
			mesh.InvalidateBounds();
			objectBits |= kObjectGeometry;
			pathBits |= kPathVertices;
		}
	}
	else if (lua_istable(L, verticesIndex))
	{
		// Pairs only, even for a mesh with z; the stored z values are not touched by an update.
		if (lua_objlen(L, verticesIndex) != 2 * (size_t)vertices.Length())
		{
			OrvaneLuaWarning(L, "Vertices not updated: the amount of vertices in the mesh is not equal to the amount in the table");
		}
		else
		{
			// Read into a separate array because ReadPairs appends, which would lengthen the mesh.
			// It may come back shorter, hence both limits in the loop.
			VertexArray read(vertices.Allocator());
			ReadPairs(L, verticesIndex, 2, first, (size_t)vertices.Length(), read, nullptr);
			for (int32_t i = 0; i < read.Length() && i < vertices.Length(); ++i)
			{
				vertices[i] = read[i];
			}
			mesh.SetVertexOffset(Centre(vertices));
			mesh.InvalidateBounds();
			objectBits |= kObjectGeometry;
			pathBits |= kPathVertices;
		}
	}
	lua_pop(L, 1);

	// Must follow the vertex update and come before the UVs are written.
	mesh.UpdateBounds();
	VertexArray& uvs = mesh.GetTextureCoordinates();
	lua_getfield(L, options, "uvs");
	const int uvsIndex = lua_gettop(L);
	if (IsBufferValue(L, uvsIndex))
	{
		Buffer buffer;
		// The empty check matters for the same reason as with the indices: a maximum of 0 would
		// lift the limit.
		if (uvs.Length() > 0 && ReadBuffer(L, uvsIndex, 2 * sizeof(float), first, (size_t)uvs.Length(), buffer))
		{
			for (size_t i = 0; i < buffer.count; ++i)
			{
				uvs[(int32_t)i] = PairAt(buffer, i);
			}
			objectBits |= DisplayObject::kGeometryFlag;
			pathBits |= ClosedPath::kFillTexture;
		}
	}
	else if (lua_istable(L, uvsIndex))
	{
		// A shorter table is accepted and leaves the remaining UVs alone; only a longer one is
		// rejected.
		if (lua_objlen(L, uvsIndex) / 2 > (size_t)uvs.Length())
		{
			OrvaneLuaWarning(L, "UVS not updated: the amount of UVS in the mesh is less than the amount in the table");
		}
		else
		{
			VertexArray read(uvs.Allocator());
			ReadPairs(L, uvsIndex, 2, first, lua_objlen(L, uvsIndex) / 2, read, nullptr);
			for (int32_t i = 0; i < read.Length() && i < uvs.Length(); ++i)
			{
				uvs[i] = read[i];
			}
			objectBits |= DisplayObject::kGeometryFlag;
			pathBits |= ClosedPath::kFillTexture;
		}
	}
	lua_pop(L, 1);

	lua_getfield(L, options, "fillVertexColors");
	const int colorsIndex = lua_gettop(L);
	if (IsBufferValue(L, colorsIndex))
	{
		// Colours are taken only from a buffer, one 32-bit value per fill vertex; a plain number
		// table is ignored. A path without fill vertices skips the read.
		const unsigned capacity = path->GetFillVertexCount();
		uint32_t* colors = capacity ? path->GetFillVertexColors() : nullptr;
		Buffer buffer;
		if (colors && ReadBuffer(L, colorsIndex, sizeof(uint32_t), first, capacity, buffer))
		{
			// Bounded by the colours the path holds, whatever the buffer says.
			const size_t count = std::min(buffer.count, (size_t)capacity);
			for (size_t i = 0; i < count; ++i)
			{
				colors[i] = ElementAt<uint32_t>(buffer, i);
			}
		}
	}
	lua_pop(L, 1);

	// Nothing is invalidated when no field set a bit, for example when the indices match those
	// already stored and no other field is given.
	if (pathBits || objectBits)
	{
		Invalidate(*path, pathBits, objectBits);
	}
	return 0;
}

} // namespace Vyr
