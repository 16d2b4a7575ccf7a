// Vyr::ShapeExtensionLua: vertex-format extensions on the geometry of shapes and lines from
// scripts: attaching one by name ("fillExtension", "strokeExtension") and the extended-data
// userdata ("fillExtendedData", "strokeExtendedData", a line's "extendedData") through which
// scripts describe attributes, write their values and set instance counts.
#pragma once

struct lua_State;

namespace Vyr
{

class DisplayObject;
class Geometry;

class ShapeExtensionLua
{
public:
	// A line's stroke geometry; else the shape path's fill (isFill) or stroke geometry.
	static Geometry* GetShapeGeometry(DisplayObject& object, bool isFill);

	// Attaches the registered extension named by the value at valueIndex to the geometry;
	// warns when there is none of that name or the geometry already has one.
	static void Attach(lua_State* L, DisplayObject& object, bool isFill, int valueIndex);

	// Pushes the geometry's extended-data userdata (the same one on every read), or nil
	// while the geometry has no extension block.
	static int PushExtendedData(lua_State* L, DisplayObject& object, bool isFill);

	// After a line grew: the extension data follows its stroke vertex count.
	static void Resize(DisplayObject& object, bool isFill);
};

} // namespace Vyr
