/*
 * Adds the 1-based "frame" key to bitmap paints and converts it to the 0-based index that the
 * sheet paint keeps. Other keys, and proxies that yield no sheet paint, go on to the bitmap
 * adapter.
 */
#include "Display/Lua/Vyr_ImageSheetPaintAdapter.h"

#include "Display/Paint/Vyr_ImageSheetPaint.h"

#include "Core/Vyr_PerfectHash.h"

#include "lua.h"

namespace Vyr
{

namespace
{

const char* const kSheetKeys[] = {"frame"};

ImageSheetPaint* SheetPaintOf(const LuaUserdataProxy& proxy)
{
	// The stored object is cast to Paint first, then AsPaint is asked for the sheet kind; a proxy
	// without an object gives null.
	auto* paint = static_cast<Paint*>(proxy.GetObject());
	return paint ? static_cast<ImageSheetPaint*>(paint->AsPaint(Paint::kImageSheet)) : nullptr;
}

} // namespace

const MLuaUserdataAdapter& ImageSheetPaint::GetAdapter() const
{
	return ImageSheetPaintAdapter::Constant();
}

const ImageSheetPaintAdapter& ImageSheetPaintAdapter::Constant()
{
	static const ImageSheetPaintAdapter sAdapter;
	return sAdapter;
}

const PerfectHash* ImageSheetPaintAdapter::PropertyNames() const
{
	static const PerfectHash sHash(nullptr, kSheetKeys, 1, 0, 1);
	return &sHash;
}

int ImageSheetPaintAdapter::ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const
{
	ImageSheetPaint* paint = SheetPaintOf(proxy);
	if (!paint || !key || ImageSheetPaintAdapter::PropertyNames()->Lookup(key) < 0)
	{
		return BitmapPaintAdapter::ValueForKey(proxy, L, key);
	}
	lua_pushinteger(L, paint->GetFrameIndex() + 1);
	return 1;
}

bool ImageSheetPaintAdapter::SetValueForKey(
	LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const
{
	ImageSheetPaint* paint = SheetPaintOf(proxy);
	if (!paint || !key || ImageSheetPaintAdapter::PropertyNames()->Lookup(key) < 0)
	{
		return BitmapPaintAdapter::SetValueForKey(proxy, L, key, valueIndex);
	}
	// A value that is not a number is accepted without changing the frame.
	if (lua_type(L, valueIndex) == LUA_TNUMBER)
	{
		// Compared as a number first: a huge or NaN value must not reach an int conversion.
		const lua_Number n = lua_tonumber(L, valueIndex);
		const int last = paint->GetFrameCount() - 1;
		// Clamps to the valid range: with 8 frames, 3 gives index 2, 100 gives 7, and 0 or NaN
		// fails the first test and gives 0. An empty sheet makes last -1, which the next line
		// raises to 0.
		int frame = !(n >= 2) ? 0 : (n - 1 >= lua_Number(last) ? last : int(n - 1));
		paint->SetFrame(frame < 0 ? 0 : frame);
	}
	return true;
}

} // namespace Vyr
