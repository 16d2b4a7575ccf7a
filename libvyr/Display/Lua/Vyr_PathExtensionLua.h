// Vyr::PathExtensionLua: the Lua side of the vertex-extension operations that the
// extended-data proxies of shapes and lines answer ("getAttributeDetails",
// "setAttributeValue", "instances"). Misuse warns and changes nothing.
#pragma once

struct lua_State;

namespace Vyr
{

class DisplayObject;
class Geometry;

class PathExtensionLua
{
public:
	// getAttributeDetails(name), name at nameIndex: a table, or nil after a warning.
	static int GetAttributeDetails(lua_State* L, Geometry& geometry, int nameIndex);
	// setAttributeValue(index, name, first [, second [, third]]) from firstIndex on.
	static int SetAttributeValue(lua_State* L, Geometry& geometry, DisplayObject* object, int firstIndex);
	static int PushInstances(lua_State* L, const Geometry& geometry);
	static void SetInstances(lua_State* L, Geometry& geometry, DisplayObject* object, int valueIndex);
};

} // namespace Vyr
