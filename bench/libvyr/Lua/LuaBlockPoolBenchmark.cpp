// The bouncing-pictures listener's memory traffic without the display: N small Lua tables, each
// holding a proxy table whose writes go through a C __newindex into a native object, the native
// objects allocated between the Lua blocks as the display makes them. One state keeps its blocks
// in the engine's pool; the yardstick in the same run is the same state on the C heap.

#include "Lua/Vyr_LuaBlockPool.h"

#include "MedianTime.h"

#include "lauxlib.h"
#include "lualib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

constexpr int kObjects = 10000;
constexpr int kPasses = 20;
constexpr size_t kNativeObjectSize = 700; // about what a display object and its path take

struct NativeObject
{
	double x, y;
	char rest[kNativeObjectSize - 2 * sizeof(double)];
};

std::vector<NativeObject*> sObjects;

// __newindex of a proxy: t._proxy holds the native object.
int SetProperty(lua_State* L)
{
	lua_getfield(L, 1, "_proxy");
	auto* object = *static_cast<NativeObject**>(lua_touserdata(L, -1));
	const char* key = lua_tostring(L, 2);
	double value = lua_tonumber(L, 3);
	(key[0] == 'x' ? object->x : object->y) = value;
	return 0;
}

int NewObject(lua_State* L)
{
	auto* object = static_cast<NativeObject*>(std::calloc(1, sizeof(NativeObject)));
	sObjects.push_back(object);
	lua_createtable(L, 0, 2);
	*static_cast<NativeObject**>(lua_newuserdata(L, sizeof(NativeObject*))) = object;
	lua_setfield(L, -2, "_proxy");
	lua_pushliteral(L, "image");
	lua_setfield(L, -2, "_class");
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_setmetatable(L, -2);
	return 1;
}

const char* const kSetUp = R"(
	local n, newObject = ...
	local state = 12345
	local function random()
		state = (state * 1103515245 + 12345) % 2147483648
		return state / 2147483648
	end
	local bunnies = {}
	for i = 1, n do
		local image = newObject()
		local x, y = random() * 800, random() * 300
		bunnies[i] = { image = image, x = x, y = y, vx = random() * 10 - 5, vy = random() * 10 - 5 }
	end
	return function()
		for i = 1, n do
			local b = bunnies[i]
			local x, y, vx, vy = b.x + b.vx, b.y + b.vy, b.vx, b.vy + 0.5
			if x > 800 then vx, x = -vx, 800 elseif x < 0 then vx, x = -vx, 0 end
			if y > 600 then vy, y = vy * -0.85, 600 elseif y < 0 then vy, y = 0, 0 end
			b.x, b.y, b.vx, b.vy = x, y, vx, vy
			local image = b.image
			image.x, image.y = x, y
		end
	end
)";

void* PoolAllocate(void* pool, void* block, size_t oldSize, size_t newSize)
{
	return static_cast<Vyr::LuaBlockPool*>(pool)->Reallocate(block, oldSize, newSize);
}

void* HeapAllocate(void*, void* block, size_t, size_t newSize)
{
	if (newSize == 0)
	{
		std::free(block);
		return nullptr;
	}
	return std::realloc(block, newSize);
}

// Milliseconds for one pass over the objects, the median of the runs.
double Run(lua_Alloc allocate, void* userData)
{
	lua_State* L = lua_newstate(allocate, userData);
	luaL_openlibs(L);
	if (luaL_loadstring(L, kSetUp) != 0)
	{
		std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
		std::exit(1);
	}
	lua_pushinteger(L, kObjects);
	lua_createtable(L, 0, 1);
	lua_pushcfunction(L, SetProperty);
	lua_setfield(L, -2, "__newindex");
	lua_pushcclosure(L, NewObject, 1);
	lua_call(L, 2, 1);
	int step = luaL_ref(L, LUA_REGISTRYINDEX);
	double ms = VyrBench::MedianMilliseconds(
		[&]
		{
			for (int pass = 0; pass < kPasses; ++pass)
			{
				lua_rawgeti(L, LUA_REGISTRYINDEX, step);
				lua_call(L, 0, 0);
			}
		},
		7);
	lua_close(L);
	for (NativeObject* object : sObjects)
	{
		std::free(object);
	}
	sObjects.clear();
	return ms / kPasses;
}

} // namespace

int main()
{
	Vyr_Allocator* allocator = Vyr_AllocatorCreate();
	auto onPool = [&]
	{
		Vyr::LuaBlockPool blocks(allocator);
		return Run(PoolAllocate, &blocks);
	};
	// Alternated, the order turned each round, so the machine's load falls on both.
	std::vector<double> heap, pool, ratios;
	for (int round = 0; round < 6; ++round)
	{
		const double first = round % 2 ? onPool() : Run(HeapAllocate, nullptr);
		const double second = round % 2 ? Run(HeapAllocate, nullptr) : onPool();
		heap.push_back(round % 2 ? second : first);
		pool.push_back(round % 2 ? first : second);
		ratios.push_back(pool.back() / heap.back());
	}
	VyrBench::PrintMachine();
	std::printf("%d objects, one pass, medians of 6 rounds: C heap %.2f ms, pool %.2f ms, pool / heap %.2f\n", kObjects,
		VyrBench::Median(heap), VyrBench::Median(pool), VyrBench::Median(ratios));
	Vyr_AllocatorDestroy(allocator);
	return 0;
}
