// The proxy classes of the fifteen kinds over their engine classes and property tables,
// and their factories. The shape kinds (circle, image, image rectangle, mesh, polygon,
// rectangle, rounded rectangle) share one class: a plain shape on the kind's path.
#include "Display/Lua/Vyr_ObjectsProxyKinds.h"

#include "Display/Geometry/Vyr_RectPath.h"
#include "Display/Lua/Vyr_DisplayObjectFactories.h"
#include "Display/Lua/Vyr_EmitterObjectLua.h"
#include "Display/Lua/Vyr_GroupObjectLua.h"
#include "Display/Lua/Vyr_ShapeObjectLua.h"
#include "Display/Lua/Vyr_SnapshotObjectLua.h"
#include "Display/Lua/Vyr_SpriteObjectLua.h"
#include "Display/Lua/Vyr_TextObjectLua.h"
#include "Display/Objects/Vyr_ContainerObject.h"
#include "Display/Objects/Vyr_EmbossedTextObject.h"
#include "Display/Objects/Vyr_EmitterObject.h"
#include "Display/Objects/Vyr_LineObject.h"
#include "Display/Objects/Vyr_ObjectsProxy.h"
#include "Display/Objects/Vyr_SnapshotObject.h"
#include "Display/Objects/Vyr_SpriteObject.h"

namespace Vyr
{

namespace
{

using ShapeProxy = ObjectsProxyFinal<ShapeObject, LuaShapeObjectProxyVTable>;
using ContainerProxy = ObjectsProxyFinal<ContainerObject, LuaGroupObjectProxyVTable>;
using EmbossedTextProxy = ObjectsProxyFinal<EmbossedTextObject, LuaEmbossedTextObjectProxyVTable>;
using EmitterProxy = ObjectsProxyFinal<EmitterObject, LuaEmitterObjectProxyVTable>;
using GroupProxy = ObjectsGroupProxy<LuaGroupObjectProxyVTable>;
using LineProxy = ObjectsProxyFinal<LineObject, LuaLineObjectProxyVTable>;
// A snapshot's own keys are not among its proxy's: its table extends the shape's.
using SnapshotProxy = ObjectsProxyFinal<SnapshotObject, LuaSnapshotObjectProxyVTable>;
using SpriteProxy = ObjectsProxyFinal<SpriteObject, LuaSpriteObjectProxyVTable>;
using TextProxy = ObjectsProxyFinal<TextObject, LuaTextObjectProxyVTable>;

// Gives the table below one function type for all proxy classes. The cast is unchecked, so the
// object must come from the factory in the same row; with another row's object it would
// reinterpret unrelated memory.
template <class Proxy>
ObjectsProxyFields& FieldsOf(DisplayObject& object)
{
	return static_cast<Proxy&>(object).Fields();
}

// Serves the kinds whose display constructor has already built a path: circle, mesh, polygon and
// rounded rectangle. They differ only in the path they hand over.
ShapeObject* NewShape(Vyr_Allocator* allocator, ShapePath* path)
{
	return new ShapeProxy(allocator, path);
}

// Without a factory these constructors make a rectangle object; the proxy is a plain shape.
ShapeObject* NewRect(Vyr_Allocator* allocator, float width, float height)
{
	return new ShapeProxy(allocator, RectPath::NewRectPath(allocator, width, height));
}

// Unlike NewGroup, passes the stage it is given on to the proxy.
GroupObject* NewContainer(Vyr_Allocator* allocator, StageObject* stage, float width, float height)
{
	return new ContainerProxy(allocator, stage, width, height);
}

// The unnamed allocator keeps the parameter list equal to that of NewText, because both are stored
// as the same Text factory type.
TextObject* NewEmbossedText(Vyr_Allocator*, Display& display, const char* text, PlatformFont* font,
	const char* alignment, float width, float height)
{
	return new EmbossedTextProxy(display, text, font, alignment, width, height);
}

EmitterObject* NewEmitter(Vyr_Allocator* allocator)
{
	return new EmitterProxy(allocator);
}

// The stage parameter has to stay in the signature, which the Group factory type shares with its
// caller.
GroupObject* NewGroup(Vyr_Allocator* allocator, StageObject*)
{
	// The stage becomes known on insertion.
	return new GroupProxy(allocator, nullptr);
}

LineObject* NewLine(Vyr_Allocator* allocator, OpenPath* path)
{
	return new LineProxy(allocator, path);
}

// The snapshot proxy is built from the display and the size alone; the allocator is there for the
// factory type.
SnapshotObject* NewSnapshot(Vyr_Allocator*, Display& display, float width, float height)
{
	return new SnapshotProxy(display, width, height);
}

SpriteObject* NewSprite(Vyr_Allocator* allocator, const SharedPtr<ImageSheet>& sheet, SpritePlayer& player)
{
	return new SpriteProxy(allocator, sheet, player);
}

TextObject* NewText(Vyr_Allocator*, Display& display, const char* text, PlatformFont* font, const char* alignment,
	float width, float height)
{
	return new TextProxy(display, text, font, alignment, width, height);
}

// Turns a typed factory into the untyped pointer that ObjectsKind stores. Callers name the Factory
// type explicitly, so a function whose signature doesn't match fails to compile here, before the
// cast hides its type. Whoever takes the pointer out must cast it back to exactly that type before
// calling it.
template <class Factory>
void* Erased(Factory factory)
{
	return reinterpret_cast<void*>(factory);
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const ObjectsKind& ObjectsKind::For(Id id)
{
	// Rows stand in the order of the Id enumerators, since the lookup goes by position. A new kind
	// needs its enumerator and its row at the same place. In each row the factory and the FieldsOf
	// instance must name the same proxy class.
	static const ObjectsKind kKinds[] = {
		{"newCircle", Erased<DisplayObjectFactories::Shape>(&NewShape), &FieldsOf<ShapeProxy>},
		{"newContainer", Erased<DisplayObjectFactories::Container>(&NewContainer), &FieldsOf<ContainerProxy>},
		{"newEmbossedText", Erased<DisplayObjectFactories::Text>(&NewEmbossedText), &FieldsOf<EmbossedTextProxy>},
		{"newEmitter", Erased<DisplayObjectFactories::Emitter>(&NewEmitter), &FieldsOf<EmitterProxy>},
		{"newGroup", Erased<DisplayObjectFactories::Group>(&NewGroup), &FieldsOf<GroupProxy>},
		{"newImage", Erased<DisplayObjectFactories::Rect>(&NewRect), &FieldsOf<ShapeProxy>},
		{"newImageRect", Erased<DisplayObjectFactories::Rect>(&NewRect), &FieldsOf<ShapeProxy>},
		{"newLine", Erased<DisplayObjectFactories::Line>(&NewLine), &FieldsOf<LineProxy>},
		{"newMesh", Erased<DisplayObjectFactories::Shape>(&NewShape), &FieldsOf<ShapeProxy>},
		{"newPolygon", Erased<DisplayObjectFactories::Shape>(&NewShape), &FieldsOf<ShapeProxy>},
		{"newRect", Erased<DisplayObjectFactories::Rect>(&NewRect), &FieldsOf<ShapeProxy>},
		{"newRoundedRect", Erased<DisplayObjectFactories::Shape>(&NewShape), &FieldsOf<ShapeProxy>},
		{"newSnapshot", Erased<DisplayObjectFactories::Snapshot>(&NewSnapshot), &FieldsOf<SnapshotProxy>},
		{"newSprite", Erased<DisplayObjectFactories::Sprite>(&NewSprite), &FieldsOf<SpriteProxy>},
		{"newText", Erased<DisplayObjectFactories::Text>(&NewText), &FieldsOf<TextProxy>},
	};
	// Ids start at 1 and rows at 0: kImageRect is 7 and picks row 6, "newImageRect". The id is not
	// range-checked, so it must be one of the enumerators.
	return kKinds[id - kCircle];
}

} // namespace Vyr
