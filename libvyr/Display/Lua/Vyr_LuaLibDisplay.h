// Vyr::LuaLibDisplay: the scripts' "display" library. Its functions are closures over a
// box holding the display; this unit also holds the rules that every constructor and
// colour argument of the library follows.
#pragma once

#include <cstdint>

struct lua_State;

namespace Vyr
{

class Display;
class DisplayObject;
class GroupObject;
class Paint;
class PlatformBitmap;

class LuaLibDisplay
{
public:
	static constexpr int kStatusBarCount = 6;
	static constexpr int kReferencePointCount = 9;

	// Makes the library requirable as "display" and stores it in the global "display".
	static void Initialize(lua_State* L, Display& display);

	// Base texts of the light-userdata constants (identity is by address only).
	static const char* StatusBarBase();
	static const char* ReferencePointsBase();

	// The display of the running library function, from its first upvalue.
	static Display& GetDisplay(lua_State* L);

	// The group given as argument 1 of a constructor, else null; next becomes the index of
	// the first argument after it (2 with a group, 1 without).
	static GroupObject* OptionalParent(lua_State* L, int& next);
	// Appends object to parent (the current stage when null), makes its proxy, applies the
	// display defaults and pushes its table; answers 1. An object that cannot be inserted
	// is deleted and nothing is pushed (0).
	static int AssignParentAndPush(lua_State* L, Display& display, DisplayObject* object, GroupObject* parent);
	// Pushes a new image of the bitmap's upright size at the origin of the current stage;
	// takes the bitmap. 0, with nothing pushed, when no paint could be made of it.
	static int PushBitmapImage(lua_State* L, Display& display, PlatformBitmap* bitmap);

	// The packed colour (r | g << 8 | b << 16 | a << 24) of the colour arguments at index:
	// gray[, alpha] or r, g, b[, alpha]; components in 0 to 1, or bytes when isBytes.
	static uint32_t ToColorArg(lua_State* L, int index, bool isBytes);
	// The same for an array of one to four numbers at index; an empty array leaves color.
	static void ReadColorTable(lua_State* L, int index, uint32_t& color, bool isBytes = false);

	// Paints from Lua values (Vyr_LuaLibDisplayShapes.cpp), each new and the caller's; null
	// for a value that describes no paint. ToPaint takes colour arguments, colour arrays and
	// paint tables ("gradient"; kinds not built here give null). Without a display (an
	// object removed from every stage) colour paints have no texture and gradients none.
	static Paint* ToPaint(lua_State* L, int index, Display* display);
	static Paint* ToColorPaint(lua_State* L, int index, bool isBytes, Display* display);
	static Paint* ToGradientPaint(lua_State* L, int index, Display* display);
	// A "filename" (and "baseDir") table, else a "sheet" and "frame" one (Vyr_LuaLibDisplayImages.cpp).
	static Paint* ToImagePaint(lua_State* L, int index, Display* display);
	// A "paint1" and "paint2" table joined for a composite effect; null unless both make paints.
	static Paint* ToCompositePaint(lua_State* L, int index, Display* display);
	// A paint over the live camera picture shared by every camera fill.
	static Paint* ToCameraPaint(lua_State* L, int index, Display* display);

private:
	// The constructors of shapes and lines (Vyr_LuaLibDisplayShapes.cpp).
	static int NewCircle(lua_State* L);
	static int NewPolygon(lua_State* L);
	static int NewRect(lua_State* L);
	static int NewRoundedRect(lua_State* L);
	static int NewLine(lua_State* L);
	// Containers, snapshots, meshes, emitters and sprites (Vyr_LuaLibDisplayObjects.cpp).
	static int NewContainer(lua_State* L);
	static int NewContainerWithoutWarning(lua_State* L);
	static int NewSnapshot(lua_State* L);
	static int NewMesh(lua_State* L);
	static int NewEmitter(lua_State* L);
	static int NewSprite(lua_State* L);
	// Images from files and image-sheet frames (Vyr_LuaLibDisplayImages.cpp).
	static int NewImage(lua_State* L);
	static int NewImageRect(lua_State* L);
	// The text constructors (Vyr_LuaLibDisplayText.cpp).
	static int NewText(lua_State* L);
	static int NewEmbossedText(lua_State* L);

	// Defaults and the read-only properties (Vyr_LuaLibDisplayDefaults.cpp).
	static int GetDefault(lua_State* L);
	static int SetDefault(lua_State* L);
	static int ValueForKey(lua_State* L);
	// Captures, saving and colour samples (Vyr_LuaLibDisplayCaptures.cpp).
	static int Capture(lua_State* L);
	static int CaptureBounds(lua_State* L);
	static int CaptureScreen(lua_State* L);
	static int Save(lua_State* L);
	static int ColorSample(lua_State* L);
	// Screen utilities, statistics and profiling (Vyr_LuaLibDisplayUtilities.cpp).
	static int SetStatusBar(lua_State* L);
	static int SetDrawMode(lua_State* L);
	static int GetSafeAreaInsets(lua_State* L);
	static int EnableStatistics(lua_State* L);
	static int GetStatistics(lua_State* L);
	static int GetSums(lua_State* L);
	static int GetTimings(lua_State* L);
	static int InitProfiling(lua_State* L);
	static int AllocateProfile(lua_State* L);
	static int BeginProfile(lua_State* L);
	static int AddProfileEntry(lua_State* L);
	static int EndProfile(lua_State* L);

	static int Open(lua_State* L);
	static int NewGroup(lua_State* L);
	static int GetCurrentStage(lua_State* L);
	static int CollectOrphans(lua_State* L);
	static int FinalizeBox(lua_State* L);
};

} // namespace Vyr
