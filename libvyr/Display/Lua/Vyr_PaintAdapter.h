// The Lua property adapters of paints: Vyr::PaintAdapter (colour bytes, effect, blend mode
// and equation), Vyr::BitmapPaintAdapter (the texture transform) and
// Vyr::GradientPaintAdapter (the two end colours of the ramp), each passing unknown keys on.
#pragma once

#include "Lua/Vyr_LuaUserdataProxy.h"

namespace Vyr
{

class PaintAdapter : public MLuaUserdataAdapter
{
public:
	static const PaintAdapter& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;
	void WillFinalize(LuaUserdataProxy& proxy) const override;
	const PerfectHash* PropertyNames() const override;

protected:
	PaintAdapter() = default;
	~PaintAdapter() = default;
};

class BitmapPaintAdapter : public PaintAdapter
{
public:
	static const BitmapPaintAdapter& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;
	const PerfectHash* PropertyNames() const override;

protected:
	BitmapPaintAdapter() = default;
	~BitmapPaintAdapter() = default;
};

class GradientPaintAdapter : public BitmapPaintAdapter
{
public:
	static const GradientPaintAdapter& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;
	const PerfectHash* PropertyNames() const override;

private:
	GradientPaintAdapter() = default;
	~GradientPaintAdapter() = default;
};

} // namespace Vyr
