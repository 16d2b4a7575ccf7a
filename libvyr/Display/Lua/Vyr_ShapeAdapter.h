// The Lua property adapters of shape paths: Vyr::ShapeAdapter answers the keys every kind
// shares ("type", "textureBounds", "textureVertices"); the circle, rectangle, rounded
// rectangle and polygon adapters add their kind's own and pass the rest to it.
#pragma once

#include "Lua/Vyr_LuaUserdataProxy.h"

namespace Vyr
{

class ShapePath;

class ShapeAdapter : public MLuaUserdataAdapter
{
public:
	enum Kind
	{
		kCircle = 0,
		kPolygon,
		kRect,
		kRoundedRect,
		kMesh,
	};

	// The name "type" answers; null for an index above the known kinds.
	static const char* StringForKind(int kind);

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;
	void WillFinalize(LuaUserdataProxy& proxy) const override;
	const PerfectHash* PropertyNames() const override { return nullptr; }

protected:
	explicit ShapeAdapter(int kind) :
		fKind(kind)
	{
	}
	~ShapeAdapter() = default;

	static ShapePath* PathOf(const LuaUserdataProxy& proxy);
	// Tesselation must run again (path bits) and the owner prepare again (object bits).
	static void Invalidate(ShapePath& path, unsigned pathBits, unsigned objectBits);

private:
	int fKind;
};

class ShapeAdapterCircle : public ShapeAdapter
{
public:
	static const ShapeAdapterCircle& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;
	const PerfectHash* PropertyNames() const override;

private:
	ShapeAdapterCircle() :
		ShapeAdapter(kCircle)
	{
	}
};

class ShapeAdapterRect : public ShapeAdapter
{
public:
	static const ShapeAdapterRect& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;
	const PerfectHash* PropertyNames() const override;

private:
	ShapeAdapterRect() :
		ShapeAdapter(kRect)
	{
	}
};

class ShapeAdapterRoundedRect : public ShapeAdapter
{
public:
	static const ShapeAdapterRoundedRect& Constant();

	int ValueForKey(const LuaUserdataProxy& proxy, lua_State* L, const char* key) const override;
	bool SetValueForKey(LuaUserdataProxy& proxy, lua_State* L, const char* key, int valueIndex) const override;
	const PerfectHash* PropertyNames() const override;

private:
	ShapeAdapterRoundedRect() :
		ShapeAdapter(kRoundedRect)
	{
	}
};

class ShapeAdapterPolygon : public ShapeAdapter
{
public:
	static const ShapeAdapterPolygon& Constant();

private:
	ShapeAdapterPolygon() :
		ShapeAdapter(kPolygon)
	{
	}
};

} // namespace Vyr
