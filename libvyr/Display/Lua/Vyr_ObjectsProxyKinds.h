// The fifteen kinds of extension display object: for each, the display constructor that
// makes it and the factory that constructor takes instead of its own.
#pragma once

namespace Vyr
{

class DisplayObject;
class ObjectsProxyFields;

struct ObjectsKind
{
	enum Id
	{
		kCircle = 1,
		kContainer,
		kEmbossedText,
		kEmitter,
		kGroup,
		kImage,
		kImageRect,
		kLine,
		kMesh,
		kPolygon,
		kRect,
		kRoundedRect,
		kSnapshot,
		kSprite,
		kText,
	};

	// The display library's constructor, as the display keeps it ("newCircle" …).
	const char* constructorName;
	// One of the DisplayObjectFactories, for the display's pending object factory.
	void* factory;
	// The proxy fields of an object that factory made.
	ObjectsProxyFields& (*fieldsOf)(DisplayObject& object);

	static const ObjectsKind& For(Id id);
};

} // namespace Vyr
