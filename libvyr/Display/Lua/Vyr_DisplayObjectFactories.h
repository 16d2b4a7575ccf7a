// The factories a display constructor takes from the display's pending object factory in
// place of making its engine object itself: one signature per kind of construction data.
#pragma once

#include "Core/Vyr_Allocator.h"
#include "Core/Vyr_SharedPtr.h"

namespace Vyr
{

class Display;
class EmitterObject;
class GroupObject;
class ImageSheet;
class LineObject;
class OpenPath;
class PlatformFont;
class ShapeObject;
class ShapePath;
class SnapshotObject;
class SpriteObject;
class SpritePlayer;
class StageObject;
class TextObject;

namespace DisplayObjectFactories
{

// newCircle, newPolygon, newRoundedRect, newMesh: the shape on the path it takes.
using Shape = ShapeObject* (*)(Vyr_Allocator* allocator, ShapePath* path);
// newRect, newImage, newImageRect: a rectangle of that size.
using Rect = ShapeObject* (*)(Vyr_Allocator* allocator, float width, float height);
using Group = GroupObject* (*)(Vyr_Allocator* allocator, StageObject* stage);
// newContainer: the container, whose clip mask the constructor makes afterwards.
using Container = GroupObject* (*)(Vyr_Allocator* allocator, StageObject* stage, float width, float height);
using Line = LineObject* (*)(Vyr_Allocator* allocator, OpenPath* path);
using Emitter = EmitterObject* (*)(Vyr_Allocator* allocator);
using Snapshot = SnapshotObject* (*)(Vyr_Allocator* allocator, Display& display, float width, float height);
using Sprite = SpriteObject* (*)(Vyr_Allocator* allocator, const SharedPtr<ImageSheet>& sheet, SpritePlayer& player);
// newText and newEmbossedText; the font goes to the object.
using Text = TextObject* (*)(Vyr_Allocator* allocator, Display& display, const char* text, PlatformFont* font,
	const char* alignment, float width, float height);

} // namespace DisplayObjectFactories

} // namespace Vyr
