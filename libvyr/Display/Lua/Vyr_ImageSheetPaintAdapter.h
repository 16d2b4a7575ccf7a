// Vyr::ImageSheetPaintAdapter: the Lua side of image-sheet paints: "frame" (1-based) over
// the bitmap paint's keys.
#pragma once

#include "Display/Lua/Vyr_PaintAdapter.h"

namespace Vyr
{

class ImageSheetPaintAdapter : public BitmapPaintAdapter
{
public:
	static const ImageSheetPaintAdapter& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;
	const PerfectHash* PropertyNames() const override;

private:
	ImageSheetPaintAdapter() = default;
	~ImageSheetPaintAdapter() = default;
};

} // namespace Vyr
